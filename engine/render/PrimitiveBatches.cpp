/*
 * Turns the visible mesh renderers into instanced draws. Build uploads every unit mesh once and
 * gives it two batches, opaque and translucent, each with its own vertex array and instance
 * buffer. Gather empties the batches and refills them on the CPU from the visible list, picking a
 * level of detail by size on screen; Draw then uploads and draws the non-empty batches of one
 * group. Mesh and batch numbers are plain arithmetic on shape, level and opacity, so the functions
 * that encode and decode them must change together.
 */
#include "engine/render/PrimitiveBatches.h"

#include "engine/math/GlmConvert.h"
#include "engine/math/Mathf.h"
#include "engine/render/GL.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveGeometry.h"
#include "engine/render/RenderMatrices.h"
#include "engine/render/VertexSlots.h"

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Floats of one instance: model matrix, colour, capsule offset.
constexpr int InstanceStride = 21;
// Instances a batch holds before it first grows.
constexpr std::size_t InitialInstances = 256;

// The levels of detail of the round shapes, coarsest first. Rings run from pole to pole
// (capsules need an even count), segments around the axis.
struct Detail {
    int Rings;
    int Segments;
};
// The number of entries must equal DetailLevels in the header: the mesh numbers step by this
// array's size, while MeshCount is computed from DetailLevels.
constexpr std::array<Detail, 3> Details{{{4, 8}, {8, 16}, {12, 24}}};

// The largest radius on screen (pixels) that a polygon of this many segments outlines within
// half a pixel of the true circle: r (1 - cos(pi / n)) <= 0.5.
float MaxPixelRadius(int segments) { return 0.5f / (1.0f - std::cos(Mathf::Pi / static_cast<float>(segments))); }

constexpr std::size_t BoxMesh = 0;

// Box shares the last case only to complete the switch; Gather gives boxes their mesh without
// coming here.
std::size_t RoundShapeIndex(PrimitiveShape shape)
{
    switch (shape) {
    case PrimitiveShape::Sphere:
        return 0;
    case PrimitiveShape::Capsule:
        return 1;
    case PrimitiveShape::Cylinder:
    case PrimitiveShape::Box:
        break;
    }
    return 2;
}

// Box is 0, spheres are 1 to 3, capsules 4 to 6, cylinders 7 to 9. The finest capsule is 1 + 1 * 3
// + 2 = 6.
std::size_t RoundMesh(PrimitiveShape shape, std::size_t level) { return 1 + RoundShapeIndex(shape) * Details.size() + level; }

// The coarsest level whose outline is true to half a pixel for a shape of worldRadius (m) at
// distance (m) from the eye.
std::size_t DetailLevel(float worldRadius, float distance, float pixelsPerMetreAtOneMetre)
{
    // With the eye inside the shape or on its surface the finest level is used, which also keeps a
    // zero distance out of the division.
    if (distance <= worldRadius) {
        return Details.size() - 1;
    }
    const float pixelRadius = worldRadius * pixelsPerMetreAtOneMetre / distance;
    // 8 segments serve up to about 6.6 pixels of radius and 16 up to about 26. A 0.5 m radius at
    // 20 m with 1000 pixels per metre is 25 pixels, so level 1. The last level is not tested, as
    // it takes everything larger.
    for (std::size_t level = 0; level + 1 < Details.size(); ++level) {
        if (pixelRadius <= MaxPixelRadius(Details[level].Segments)) {
            return level;
        }
    }
    return Details.size() - 1;
}

MeshData BuildMeshData(std::size_t meshIndex)
{
    if (meshIndex == BoxMesh) {
        return PrimitiveGeometry::Box();
    }
    // Undoes RoundMesh: mesh 6 gives 5 / 3 = 1, a capsule, and 5 % 3 = 2, the level with 12 rings
    // and 24 segments.
    const std::size_t shape = (meshIndex - 1) / Details.size();
    const Detail& detail = Details[(meshIndex - 1) % Details.size()];
    switch (shape) {
    case 0:
        return PrimitiveGeometry::Sphere(detail.Rings, detail.Segments);
    case 1:
        return PrimitiveGeometry::Capsule(detail.Rings, detail.Segments);
    default:
        return PrimitiveGeometry::Cylinder(detail.Segments);
    }
}

bool IsFlat(std::size_t meshIndex) { return meshIndex == BoxMesh; }

bool InGroup(std::size_t meshIndex, bool translucent, PrimitiveBatches::Group group)
{
    using Group = PrimitiveBatches::Group;
    switch (group) {
    case Group::RoundOpaque:
        return !IsFlat(meshIndex) && !translucent;
    case Group::FlatOpaque:
        return IsFlat(meshIndex) && !translucent;
    case Group::RoundTranslucent:
        return !IsFlat(meshIndex) && translucent;
    case Group::FlatTranslucent:
        return IsFlat(meshIndex) && translucent;
    }
    return false;
}

void SetInstanceAttribute(GLuint slot, int components, int offsetFloats)
{
    VertexSlots::SetAttribute(slot, components, InstanceStride, offsetFloats);
    // A divisor of 1 advances the attribute once per instance; at the default of 0 it would
    // advance with every vertex.
    glVertexAttribDivisor(slot, 1);
}

} // namespace

std::size_t PrimitiveBatches::BatchIndex(std::size_t meshIndex, bool translucent)
{
    // Mesh 4 owns batches 8 (opaque) and 9 (translucent).
    return meshIndex * 2 + (translucent ? 1 : 0);
}

void PrimitiveBatches::Build()
{
    // 16 matrix floats, 4 of colour and 1 offset make 21, or 84 bytes. Padding or a new field
    // would shift what the attributes read, so it fails the compile instead.
    static_assert(sizeof(InstanceData) == InstanceStride * sizeof(float));
    // A second call does nothing; generating new names over the old ones would leak the GL
    // objects.
    if (m_Built) {
        return;
    }
    for (std::size_t meshIndex = 0; meshIndex < MeshCount; ++meshIndex) {
        const MeshData data = BuildMeshData(meshIndex);
        Mesh& mesh = m_Meshes[meshIndex];
        mesh.HasCapSides = !data.CapSides.empty();
        // Position and normal take 6 floats; meshes with cap sides append a seventh to each
        // vertex.
        const std::size_t stride = mesh.HasCapSides ? 7 : 6;
        std::vector<float> vertices;
        vertices.reserve(data.Positions.size() * stride);
        for (std::size_t i = 0; i < data.Positions.size(); ++i) {
            const Vector3& p = data.Positions[i];
            const Vector3& n = data.Normals[i];
            vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
            if (mesh.HasCapSides) {
                vertices.push_back(data.CapSides[i]);
            }
        }
        glGenBuffers(1, &mesh.VertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.VertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &mesh.IndexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.IndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.Indices.size() * sizeof(std::uint32_t)),
                     data.Indices.data(), GL_STATIC_DRAW);
        mesh.IndexCount = static_cast<int>(data.Indices.size());

        // Both batches read the same vertex and index buffers and differ only in their instances.
        for (const bool translucent : {false, true}) {
            Batch& batch = m_Batches[BatchIndex(meshIndex, translucent)];
            batch.MeshIndex = meshIndex;
            batch.Translucent = translucent;
            batch.Instances.reserve(InitialInstances);
            glGenVertexArrays(1, &batch.VertexArray);
            glGenBuffers(1, &batch.InstanceBuffer);
            glBindVertexArray(batch.VertexArray);
            glBindBuffer(GL_ARRAY_BUFFER, mesh.VertexBuffer);
            const auto floats = static_cast<int>(stride);
            VertexSlots::SetAttribute(VertexSlots::Position, 3, floats, 0);
            VertexSlots::SetAttribute(VertexSlots::Normal, 3, floats, 3);
            if (mesh.HasCapSides) {
                VertexSlots::SetAttribute(VertexSlots::CapSide, 1, floats, 6);
            }
            // Attribute pointers remember the buffer bound when they are set, so this switch must
            // come after the mesh attributes and before the instance ones. The buffer has no
            // storage yet; DrawBatch provides it under the same name, so the pointers stay valid.
            glBindBuffer(GL_ARRAY_BUFFER, batch.InstanceBuffer);
            // A matrix attribute fills four consecutive slots, one per column, at float offsets 0,
            // 4, 8 and 12; the colour follows at 16 and the capsule offset at 20.
            for (GLuint column = 0; column < 4; ++column) {
                SetInstanceAttribute(VertexSlots::Model + column, 4, static_cast<int>(column) * 4);
            }
            SetInstanceAttribute(VertexSlots::Color, 4, 16);
            SetInstanceAttribute(VertexSlots::CapOffset, 1, 20);
            // The index buffer binding is part of the vertex array, so it has to be made while the
            // array is bound. DrawBatch relies on this and binds only the array.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.IndexBuffer);
            // Unbound before the next mesh binds its own index buffer, which would otherwise
            // replace the one recorded in this array.
            glBindVertexArray(0);
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_Built = true;
}

void PrimitiveBatches::Destroy()
{
    if (!m_Built) {
        return;
    }
    for (Batch& batch : m_Batches) {
        glDeleteVertexArrays(1, &batch.VertexArray);
        glDeleteBuffers(1, &batch.InstanceBuffer);
        // Resetting to defaults also forgets the grown capacity and the gathered instances, so
        // Build can start afresh.
        batch = Batch{};
    }
    for (Mesh& mesh : m_Meshes) {
        glDeleteBuffers(1, &mesh.VertexBuffer);
        glDeleteBuffers(1, &mesh.IndexBuffer);
        mesh = Mesh{};
    }
    m_Built = false;
}

void PrimitiveBatches::Gather(const Vector3& eye, float pixelsPerMetreAtOneMetre)
{
    for (Batch& batch : m_Batches) {
        // clear keeps the vector's memory, so a steady scene does not reallocate each frame.
        batch.Instances.clear();
    }
    const glm::vec3 eyePosition = ToGlm(eye);
    for (const MeshRenderer* renderer : MeshRenderer::Visible()) {
        const ShapePlacement placement = PlaceShape(*renderer);
        const glm::mat4& model = placement.ShapeToWorld;
        std::size_t meshIndex = BoxMesh;
        if (renderer->Shape() != PrimitiveShape::Box) {
            // The unit shapes have diameter 1: the longest axis of the model is the diameter.
            const float radius = 0.5f * std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                                  glm::length(glm::vec3(model[2]))});
            // The fourth column is the translation, so the distance runs to the shape's origin in
            // the world, not to its nearest surface.
            const float distance = glm::length(glm::vec3(model[3]) - eyePosition);
            meshIndex = RoundMesh(renderer->Shape(), DetailLevel(radius, distance, pixelsPerMetreAtOneMetre));
        }
        const Color& tint = renderer->GetColor();
        // Alpha of 1 or more counts as opaque. Within a batch the instances keep the order of the
        // visible list. The reference holds only until the next emplace_back on the same batch, so
        // it is filled at once.
        InstanceData& instance = m_Batches[BatchIndex(meshIndex, tint.a < 1.0f)].Instances.emplace_back();
        // glm stores columns one after another, the layout the four matrix slots expect.
        std::memcpy(instance.Model, glm::value_ptr(model), sizeof(instance.Model));
        instance.Tint = tint;
        instance.CapOffset = placement.CapOffset;
    }
}

bool PrimitiveBatches::HasInstances(Group group) const
{
    return std::any_of(m_Batches.begin(), m_Batches.end(), [group](const Batch& batch) {
        return !batch.Instances.empty() && InGroup(batch.MeshIndex, batch.Translucent, group);
    });
}

void PrimitiveBatches::Draw(Group group, RenderStats& stats)
{
    for (Batch& batch : m_Batches) {
        // Skipping empty batches avoids an upload and keeps them out of the draw call count.
        if (!batch.Instances.empty() && InGroup(batch.MeshIndex, batch.Translucent, group)) {
            DrawBatch(batch, stats);
        }
    }
}

void PrimitiveBatches::DrawBatch(Batch& batch, RenderStats& stats)
{
    const std::size_t bytes = batch.Instances.size() * sizeof(InstanceData);
    glBindBuffer(GL_ARRAY_BUFFER, batch.InstanceBuffer);
    // A fresh store each frame, so that the driver never waits for the last frame's draws.
    batch.InstanceCapacity = std::max(batch.InstanceCapacity, bytes);
    // The capacity only grows until Destroy: a batch that once held 300 instances goes on
    // allocating 25,200 bytes even when it later holds ten. The next call fills just the part in
    // use.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.InstanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batch.Instances.data());
    glBindVertexArray(batch.VertexArray);
    const Mesh& mesh = m_Meshes[batch.MeshIndex];
    const auto instances = static_cast<GLsizei>(batch.Instances.size());
    // The null pointer means offset 0 in the index buffer recorded by the vertex array, and the
    // index type matches the 32-bit indices uploaded in Build. The array stays bound afterwards,
    // so code that binds an index buffer next must bind its own array first.
    glDrawElementsInstanced(GL_TRIANGLES, mesh.IndexCount, GL_UNSIGNED_INT, nullptr, instances);
    stats.Shapes += instances;
    ++stats.DrawCalls;
    // Three indices make a triangle: 36 indices drawn for 10 instances add 360.
    stats.Triangles += mesh.IndexCount / 3 * instances;
}

} // namespace engine
