#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderStats.h"

#include <array>
#include <cstddef>
#include <vector>

namespace engine {

// Draws every visible MeshRenderer in a few instanced calls rather than one call per renderer:
// the renderers are sorted into batches by unit mesh (shape and level of detail) and by opacity,
// each batch's instances go up in one buffer, and each batch is one draw.
//
// Round shapes (spheres, capsules, cylinders) have three levels of detail. Each renderer is drawn
// with the fewest segments whose outline stays within half a pixel of a true circle at the size
// it has on screen, so a close-up is as round as ever while a far crowd costs little.
//
// Call order: Build with a GL context current; each frame Gather, then Draw each group with the
// lit program it needs in use; Destroy with the context current.
class PrimitiveBatches {
public:
    // Round shapes are lit per pixel, boxes (flat faces) per vertex; translucent ones are drawn
    // after everything opaque, with blending.
    enum class Group { RoundOpaque, FlatOpaque, RoundTranslucent, FlatTranslucent };

    PrimitiveBatches() = default;
    PrimitiveBatches(const PrimitiveBatches&) = delete;
    PrimitiveBatches& operator=(const PrimitiveBatches&) = delete;

    void Build();
    void Destroy();

    // Sorts MeshRenderer::Visible() into the batches, choosing each one's detail for a camera at
    // eye that shows an object of 1 m, 1 m away, pixelsPerMetreAtOneMetre pixels tall.
    void Gather(const Vector3& eye, float pixelsPerMetreAtOneMetre);
    bool HasInstances(Group group) const;
    // Uploads and draws the group's batches, adding what they cost to stats.
    void Draw(Group group, RenderStats& stats);

private:
    // What the lit program reads per instance (see VertexSlots): glm's column-major matrix, the
    // colour, the capsule offset.
    struct InstanceData {
        float Model[16];
        Color Tint;
        float CapOffset;
    };
    struct Mesh {
        unsigned VertexBuffer = 0;
        unsigned IndexBuffer = 0;
        int IndexCount = 0;
        bool HasCapSides = false;
    };
    struct Batch {
        std::size_t MeshIndex = 0;
        bool Translucent = false;
        unsigned VertexArray = 0;
        unsigned InstanceBuffer = 0;
        std::size_t InstanceCapacity = 0; // bytes
        std::vector<InstanceData> Instances;
    };

    // Box; then sphere, capsule and cylinder at each level of detail, coarsest first.
    static constexpr std::size_t DetailLevels = 3;
    static constexpr std::size_t MeshCount = 1 + 3 * DetailLevels;

    static std::size_t BatchIndex(std::size_t meshIndex, bool translucent);
    void DrawBatch(Batch& batch, RenderStats& stats);

    std::array<Mesh, MeshCount> m_Meshes;
    // Two per mesh: opaque, then translucent.
    std::array<Batch, MeshCount * 2> m_Batches;
    bool m_Built = false;
};

} // namespace engine
