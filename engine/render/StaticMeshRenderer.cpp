/*
 * Keeps a triangle mesh as a flat list of corners and a list of the enabled renderers. SetMesh
 * checks its whole input before it touches the stored mesh, then expands the indexed triangles so
 * that each corner carries its face's normal and a colour. SetMesh and ClearMesh raise the
 * version, which marks an earlier upload as stale.
 */
#include "engine/render/StaticMeshRenderer.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

namespace {

std::vector<StaticMeshRenderer*>& VisibleRenderers()
{
    static std::vector<StaticMeshRenderer*> renderers;
    return renderers;
}

} // namespace

const std::vector<StaticMeshRenderer*>& StaticMeshRenderer::Visible() { return VisibleRenderers(); }

void StaticMeshRenderer::OnEnable() { VisibleRenderers().push_back(this); }
// Erasing keeps the others in the order they were enabled; a renderer enabled again goes to the
// end.
void StaticMeshRenderer::OnDisable() { std::erase(VisibleRenderers(), this); }

bool StaticMeshRenderer::SetMesh(std::span<const Vector3> vertices, std::span<const std::uint32_t> indices,
                                 std::span<const Color> vertexColors)
{
    if (indices.size() % 3 != 0) {
        Log::Error("StaticMeshRenderer.SetMesh on \"{}\": {} indices do not make whole triangles",
                   GetSceneObject().Name(), indices.size());
        return false;
    }
    if (!vertexColors.empty() && vertexColors.size() != vertices.size()) {
        Log::Error("StaticMeshRenderer.SetMesh on \"{}\": {} colours for {} vertices", GetSceneObject().Name(),
                   vertexColors.size(), vertices.size());
        return false;
    }
    for (std::uint32_t index : indices) {
        if (index >= vertices.size()) {
            Log::Error("StaticMeshRenderer.SetMesh on \"{}\": index {} is beyond the {} vertices",
                       GetSceneObject().Name(), index, vertices.size());
            return false;
        }
    }

    m_Corners.clear();
    m_Corners.reserve(indices.size());
    // Looks at every colour given, even one that no index uses; with no colours the result is
    // false.
    m_HasTranslucentCorners =
        std::any_of(vertexColors.begin(), vertexColors.end(), [](const Color& color) { return color.a < 1.0f; });
    // Vertices are not shared between triangles, since each face needs its own normal: a quad of 4
    // vertices and 6 indices becomes 6 corners.
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        const Vector3& a = vertices[indices[i]];
        const Vector3& b = vertices[indices[i + 1]];
        const Vector3& c = vertices[indices[i + 2]];
        // Either winding is fine: the shader lights the side that faces the camera.
        const Vector3 normal = Vector3::Cross(b - a, c - a).Normalized();
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t index = indices[i + k];
            m_Corners.push_back(
                {vertices[index], normal, vertexColors.empty() ? Color::White() : vertexColors[index]});
        }
    }
    ++m_Version;
    return true;
}

void StaticMeshRenderer::ClearMesh()
{
    m_Corners.clear();
    m_HasTranslucentCorners = false;
    // An empty mesh is a change too.
    ++m_Version;
}

} // namespace engine
