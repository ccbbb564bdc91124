#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/math/Color.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

// Draws a fixed triangle mesh at its scene object, flat shaded: the map's geometry, walls,
// ramps. The mesh is given once (or rarely) and uploaded by the renderer when it is first drawn
// after a change. Drawn while enabled on an object active in the hierarchy.
class StaticMeshRenderer : public Component {
public:
    std::string_view TypeName() const override { return "StaticMeshRenderer"; }

    // One corner of a drawn triangle, in the object's local space.
    struct Corner {
        Vector3 Position;
        Vector3 Normal;
        Color Tint;
    };

    // Copies a triangle list: vertices in the object's local space (m), three indices per
    // triangle, and optionally one colour per vertex (multiplied by GetColor()). Refused with a
    // logged error (and the mesh left as it was) when the index count is not a multiple of three,
    // an index is out of range, or the colours are not one per vertex.
    bool SetMesh(std::span<const Vector3> vertices, std::span<const std::uint32_t> indices,
                 std::span<const Color> vertexColors = {});
    void ClearMesh();

    const Color& GetColor() const { return m_Color; }
    void SetColor(const Color& color) { m_Color = color; }
    // False when the colour or a vertex colour lets what is behind show through (alpha below 1).
    bool IsOpaque() const { return m_Color.a >= 1.0f && !m_HasTranslucentCorners; }

    // Three corners per triangle, each with its face's normal.
    const std::vector<Corner>& Corners() const { return m_Corners; }
    int TriangleCount() const { return static_cast<int>(m_Corners.size() / 3); }
    // Changes with every SetMesh and ClearMesh, so that a renderer knows to upload again.
    std::uint32_t Version() const { return m_Version; }

    // Every renderer that is drawn, in the order they were enabled.
    static const std::vector<StaticMeshRenderer*>& Visible();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Corner> m_Corners;
    bool m_HasTranslucentCorners = false;
    Color m_Color = Color::White();
    std::uint32_t m_Version = 0;
};

} // namespace engine
