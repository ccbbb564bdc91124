/*
 * Checks and stores an indexed triangle mesh, then turns it into a Bullet triangle shape on
 * request. The shape owns converted copies of the vertices and indices, so later changes to the
 * collider's arrays never reach a shape already built; ShapeChanged() follows each accepted mesh.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <btBulletCollisionCommon.h>

namespace engine {

namespace {

// The mesh data a triangle-mesh shape reads; a base class of the shape so that it exists before
// the shape is built on it and lives exactly as long.
struct MeshStorage {
    MeshStorage(const std::vector<Vector3>& vertices, const std::vector<std::uint32_t>& indices)
        : Vertices(vertices.size() * 3), Indices(indices.begin(), indices.end()),
          Array(static_cast<int>(indices.size() / 3), Indices.data(), 3 * static_cast<int>(sizeof(int)),
                static_cast<int>(vertices.size()), Vertices.data(), 3 * static_cast<int>(sizeof(btScalar)))
    {
        // Array already points into this buffer, so it is filled in place and must never be
        // resized. Vertex 2 lands in elements 6, 7 and 8.
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            Vertices[3 * i] = vertices[i].x;
            Vertices[3 * i + 1] = vertices[i].y;
            Vertices[3 * i + 2] = vertices[i].z;
        }
    }

    // Array takes the addresses of both vectors' data as it is constructed, so it must stay
    // declared after them.
    std::vector<btScalar> Vertices;
    std::vector<int> Indices;
    btTriangleIndexVertexArray Array;
};

class OwningMeshShape final : private MeshStorage, public btBvhTriangleMeshShape {
public:
    OwningMeshShape(const std::vector<Vector3>& vertices, const std::vector<std::uint32_t>& indices,
                    const Vector3& scale)
        : MeshStorage(vertices, indices), btBvhTriangleMeshShape(&Array, true, false)
    {
        // Bullet builds the tree here only if the scale differs from its default of one; at unit
        // scale the tree is still null and is built below.
        setLocalScaling(btVector3(scale.x, scale.y, scale.z));
        if (getOptimizedBvh() == nullptr) {
            buildOptimizedBvh();
        }
    }
};

} // namespace

void MeshCollider::SetMesh(std::span<const Vector3> vertices, std::span<const std::uint32_t> indices)
{
    if (indices.size() % 3 != 0) {
        Log::Error("MeshCollider.SetMesh: {} indices on '{}' are not whole triangles", indices.size(),
                   GetSceneObject().Name());
        return;
    }
    // With 4 vertices, 3 is the last valid index. All checks precede the first assignment, so a
    // refusal changes nothing. Empty indices pass and clear the triangles.
    for (const std::uint32_t index : indices) {
        if (index >= vertices.size()) {
            Log::Error("MeshCollider.SetMesh: index {} on '{}' is past the {} vertices", index,
                       GetSceneObject().Name(), vertices.size());
            return;
        }
    }
    m_Vertices.assign(vertices.begin(), vertices.end());
    m_Indices.assign(indices.begin(), indices.end());
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vector3& scale) const
{
    if (m_Indices.empty()) {
        return nullptr;
    }
    return std::make_unique<OwningMeshShape>(m_Vertices, m_Indices, scale);
}

} // namespace engine
