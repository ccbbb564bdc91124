/*
 * Turns triangles, boxes and floors into one flat triangle list for the mesh build. Boxes and
 * floors go through AddTriangle, which alone keeps vertices, indices and optional areas in step.
 */
#include "engine/navigation/NavMeshSource.h"

#include "engine/navigation/NavMeshArea.h"

namespace engine {

int NavMeshLink::ResolvedArea() const
{
    // Any negative Area, not just -1, falls through to the choice by type.
    if (Area >= 0) {
        return Area;
    }
    return Type == OffMeshLinkType::JumpAcross ? NavMeshArea::Jump : NavMeshArea::Walkable;
}

void NavMeshSource::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, int area)
{
    const auto first = static_cast<std::uint32_t>(Vertices.size());
    Vertices.push_back(a);
    Vertices.push_back(b);
    Vertices.push_back(c);
    Indices.push_back(first);
    Indices.push_back(first + 1);
    Indices.push_back(first + 2);
    // The new triangle's indices are already in, so TriangleCount() includes it: if the third
    // triangle is the first with a special area, two Walkable entries are filled in and its own
    // makes three.
    if (area != NavMeshArea::Walkable && TriangleAreas.empty()) {
        TriangleAreas.assign(static_cast<std::size_t>(TriangleCount() - 1), NavMeshArea::Walkable);
    }
    if (!TriangleAreas.empty()) {
        TriangleAreas.push_back(static_cast<std::uint8_t>(area));
    }
}

void NavMeshSource::AddBox(const Vector3& min, const Vector3& max, int area)
{
    // Corner i has x from bit 0, y from bit 1, z from bit 2.
    auto corner = [&](int i) {
        return Vector3{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
    };
    // Each row goes round its face, so corners 0 and 2 of the row are the diagonal both triangles
    // share.
    static constexpr int Faces[6][4] = {
        {0, 1, 3, 2}, // -z
        {4, 6, 7, 5}, // +z
        {0, 2, 6, 4}, // -x
        {1, 5, 7, 3}, // +x
        {0, 4, 5, 1}, // -y
        {2, 3, 7, 6}, // +y
    };
    for (const auto& face : Faces) {
        AddTriangle(corner(face[0]), corner(face[1]), corner(face[2]), area);
        AddTriangle(corner(face[0]), corner(face[2]), corner(face[3]), area);
    }
}

void NavMeshSource::AddFloor(float minX, float minZ, float maxX, float maxZ, float y, int area)
{
    // Going round in this order gives both triangles a right-handed normal towards +y when min is
    // below max.
    const Vector3 a{minX, y, minZ};
    const Vector3 b{minX, y, maxZ};
    const Vector3 c{maxX, y, maxZ};
    const Vector3 d{maxX, y, minZ};
    AddTriangle(a, b, c, area);
    AddTriangle(a, c, d, area);
}

} // namespace engine
