#pragma once

#include "engine/physics/Collider.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

// A static triangle mesh (two-sided) in the object's local frame, scaled per axis by the object's
// world scale. Meshes never belong to a body: one under a PhysicsBody stays static (an error is
// logged). Without triangles the collider takes no part in physics.
class MeshCollider final : public Collider {
public:
    std::string_view TypeName() const override { return "MeshCollider"; }

    // Copies the mesh: vertices in the local frame (m), three indices per triangle. A count of
    // indices that is not a multiple of three, or an index past the vertices, is refused with an
    // error and the collider keeps its old mesh.
    void SetMesh(std::span<const Vector3> vertices, std::span<const std::uint32_t> indices);
    const std::vector<Vector3>& Vertices() const { return m_Vertices; }
    const std::vector<std::uint32_t>& Indices() const { return m_Indices; }
    int TriangleCount() const { return static_cast<int>(m_Indices.size() / 3); }

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const override;
    float ShapeVolume(const Vector3& /*scale*/) const override { return 0.0f; }
    bool CanBelongToBody() const override { return false; }

private:
    std::vector<Vector3> m_Vertices;
    std::vector<std::uint32_t> m_Indices;
};

} // namespace engine
