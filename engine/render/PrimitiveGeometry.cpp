#include "engine/render/PrimitiveGeometry.h"

#include <array>
#include <cassert>
#include <cmath>

namespace engine {

namespace {

void AddQuad(MeshData& mesh, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
             const Vector3& normal)
{
    const auto first = static_cast<std::uint32_t>(mesh.Positions.size());
    for (const Vector3& corner : {a, b, c, d}) {
        mesh.Positions.push_back(corner);
        mesh.Normals.push_back(normal);
    }
    for (std::uint32_t offset : {0u, 1u, 2u, 0u, 2u, 3u}) {
        mesh.Indices.push_back(first + offset);
    }
}

} // namespace

MeshData PrimitiveGeometry::Box()
{
    MeshData mesh;
    // Each face: its normal and two unit axes spanning it.
    const std::array<std::array<Vector3, 3>, 6> faces{{
        {Vector3::Right(), Vector3::Up(), Vector3::Forward()},
        {Vector3::Left(), Vector3::Up(), Vector3::Back()},
        {Vector3::Up(), Vector3::Forward(), Vector3::Right()},
        {Vector3::Down(), Vector3::Back(), Vector3::Right()},
        {Vector3::Forward(), Vector3::Up(), Vector3::Left()},
        {Vector3::Back(), Vector3::Up(), Vector3::Right()},
    }};
    for (const auto& [normal, u, v] : faces) {
        const Vector3 centre = normal * 0.5f;
        const Vector3 hu = u * 0.5f;
        const Vector3 hv = v * 0.5f;
        AddQuad(mesh, centre - hu - hv, centre - hu + hv, centre + hu + hv, centre + hu - hv, normal);
    }
    return mesh;
}

MeshData PrimitiveGeometry::Sphere(int rings, int segments)
{
    assert(rings >= 2 && segments >= 3);
    MeshData mesh;
    for (int ring = 0; ring <= rings; ++ring) {
        const float polar = Mathf::Pi * static_cast<float>(ring) / static_cast<float>(rings);
        for (int segment = 0; segment <= segments; ++segment) {
            const float azimuth = 2.0f * Mathf::Pi * static_cast<float>(segment) / static_cast<float>(segments);
            const Vector3 normal{std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                 std::sin(polar) * std::sin(azimuth)};
            mesh.Positions.push_back(normal * 0.5f);
            mesh.Normals.push_back(normal);
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t ring = 0; ring < static_cast<std::uint32_t>(rings); ++ring) {
        for (std::uint32_t segment = 0; segment < static_cast<std::uint32_t>(segments); ++segment) {
            const std::uint32_t a = ring * stride + segment;
            const std::uint32_t b = a + stride;
            for (std::uint32_t index : {a, b, a + 1, a + 1, b, b + 1}) {
                mesh.Indices.push_back(index);
            }
        }
    }
    return mesh;
}

MeshData PrimitiveGeometry::Cylinder(int segments)
{
    assert(segments >= 3);
    MeshData mesh;
    for (int segment = 0; segment < segments; ++segment) {
        const float a0 = 2.0f * Mathf::Pi * static_cast<float>(segment) / static_cast<float>(segments);
        const float a1 = 2.0f * Mathf::Pi * static_cast<float>(segment + 1) / static_cast<float>(segments);
        const Vector3 d0{std::cos(a0), 0.0f, std::sin(a0)};
        const Vector3 d1{std::cos(a1), 0.0f, std::sin(a1)};
        const Vector3 top{0.0f, 0.5f, 0.0f};
        // The side, with smooth normals along the ring.
        const auto first = static_cast<std::uint32_t>(mesh.Positions.size());
        for (const auto& [position, normal] : std::array<std::array<Vector3, 2>, 4>{{
                 {d0 * 0.5f - top, d0},
                 {d0 * 0.5f + top, d0},
                 {d1 * 0.5f + top, d1},
                 {d1 * 0.5f - top, d1},
             }}) {
            mesh.Positions.push_back(position);
            mesh.Normals.push_back(normal);
        }
        for (std::uint32_t offset : {0u, 1u, 2u, 0u, 2u, 3u}) {
            mesh.Indices.push_back(first + offset);
        }
        // One wedge of each cap.
        for (const float side : {1.0f, -1.0f}) {
            const auto wedge = static_cast<std::uint32_t>(mesh.Positions.size());
            const Vector3 cap = top * side;
            const Vector3 normal = Vector3::Up() * side;
            for (const Vector3& position : {cap, cap + d0 * 0.5f, cap + d1 * 0.5f}) {
                mesh.Positions.push_back(position);
                mesh.Normals.push_back(normal);
            }
            for (std::uint32_t offset : {0u, 1u, 2u}) {
                mesh.Indices.push_back(wedge + offset);
            }
        }
    }
    return mesh;
}

} // namespace engine
