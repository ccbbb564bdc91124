#include "engine/render/PrimitiveGeometry.h"

#include <algorithm>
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

// One ring of a surface of revolution around y: its angle from the upper pole (radians) and, for
// capsules, the end it belongs to (0 for a plain sphere).
struct LatheRow {
    float Polar = 0.0f;
    float CapSide = 0.0f;
};

// The surface through the rows (from the upper pole down), each a ring of segments vertices on
// the sphere of diameter 1. Quads join consecutive rows; where a row is a pole, the half of the
// quad that collapses to a line is left out.
MeshData Lathe(const std::vector<LatheRow>& rows, int segments)
{
    MeshData mesh;
    const bool capsule = std::any_of(rows.begin(), rows.end(), [](const LatheRow& row) { return row.CapSide != 0.0f; });
    for (const LatheRow& row : rows) {
        for (int segment = 0; segment < segments; ++segment) {
            const float azimuth = 2.0f * Mathf::Pi * static_cast<float>(segment) / static_cast<float>(segments);
            const Vector3 normal{std::sin(row.Polar) * std::cos(azimuth), std::cos(row.Polar),
                                 std::sin(row.Polar) * std::sin(azimuth)};
            mesh.Positions.push_back(normal * 0.5f);
            mesh.Normals.push_back(normal);
            if (capsule) {
                mesh.CapSides.push_back(row.CapSide);
            }
        }
    }
    const auto isPole = [](const LatheRow& row) { return std::sin(row.Polar) < 1e-6f; };
    const auto count = static_cast<std::uint32_t>(segments);
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        const auto upper = static_cast<std::uint32_t>(r) * count;
        const std::uint32_t lower = upper + count;
        for (std::uint32_t segment = 0; segment < count; ++segment) {
            const std::uint32_t next = (segment + 1) % count;
            if (!isPole(rows[r + 1])) {
                for (std::uint32_t index : {upper + segment, lower + segment, lower + next}) {
                    mesh.Indices.push_back(index);
                }
            }
            if (!isPole(rows[r])) {
                for (std::uint32_t index : {upper + segment, lower + next, upper + next}) {
                    mesh.Indices.push_back(index);
                }
            }
        }
    }
    return mesh;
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
    std::vector<LatheRow> rows;
    for (int ring = 0; ring <= rings; ++ring) {
        rows.push_back({Mathf::Pi * static_cast<float>(ring) / static_cast<float>(rings), 0.0f});
    }
    return Lathe(rows, segments);
}

MeshData PrimitiveGeometry::Capsule(int rings, int segments)
{
    assert(rings >= 2 && rings % 2 == 0 && segments >= 3);
    // The upper half down to the equator, then the equator again as the lower half's first row:
    // the quads between the two copies are the straight part.
    std::vector<LatheRow> rows;
    for (int ring = 0; ring <= rings; ++ring) {
        const float polar = Mathf::Pi * static_cast<float>(ring) / static_cast<float>(rings);
        if (2 * ring == rings) {
            rows.push_back({polar, 1.0f});
        }
        rows.push_back({polar, 2 * ring < rings ? 1.0f : -1.0f});
    }
    return Lathe(rows, segments);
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
