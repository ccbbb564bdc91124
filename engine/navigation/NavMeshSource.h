#pragma once

#include "engine/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace engine {

// The kinds of link between two points of the mesh that are not joined by walkable surface.
enum class OffMeshLinkType : std::int32_t {
    // Placed by hand, any area; crossing it is up to the agent's owner.
    Manual = 0,
    // From a ledge down to the surface below; one way only.
    DropDown = 1,
    // Over a gap, in the "Jump" area unless the data says otherwise.
    JumpAcross = 2,
};

// One off-mesh link as map data gives it. Both ends must lie on walkable surface: within Radius
// metres horizontally and the build's MaxClimb vertically of the mesh; an end that finds no
// surface makes the link unusable (logged as a warning when the mesh is built).
struct NavMeshLink {
    Vector3 Start;
    Vector3 End;
    OffMeshLinkType Type = OffMeshLinkType::Manual;
    // Crossed both ways. Ignored (one way) for drop-down links.
    bool Bidirectional = true;
    // Navigation area of the link; -1 picks by type: "Jump" for jump-across links, "Walkable"
    // for the others.
    int Area = -1;
    // Metres: how far from each end the link looks for the surface it joins.
    float Radius = 0.5f;

    // The area the link gets on the mesh (Area, or the one its type picks).
    int ResolvedArea() const;
    // Whether it is crossed both ways once built.
    bool ResolvedBidirectional() const { return Bidirectional && Type != OffMeshLinkType::DropDown; }
};

// An axis-aligned box (world space) whose walkable surface gets another area; "Not Walkable"
// cuts the surface out (the inside of a hollow building, a hazard).
struct NavMeshAreaBox {
    Vector3 Min;
    Vector3 Max;
    int Area = 0;
};

// Everything a navigation mesh is built from: static triangles in world space (either winding;
// the slope decides what is walkable), optional areas per triangle and per box, and the links.
// The mesh is built for the geometry as it stands; the bytes of all of it, with the build
// settings, make the cache key.
struct NavMeshSource {
    std::vector<Vector3> Vertices;
    // Three vertex indices per triangle.
    std::vector<std::uint32_t> Indices;
    // One area per triangle, or empty for all "Walkable".
    std::vector<std::uint8_t> TriangleAreas;
    std::vector<NavMeshAreaBox> AreaBoxes;
    std::vector<NavMeshLink> Links;

    int TriangleCount() const { return static_cast<int>(Indices.size() / 3); }

    // Appends one triangle (with its area when areas are given per triangle, or when area is not
    // "Walkable": then every earlier triangle gets "Walkable").
    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, int area = 0);
    // Appends the 12 triangles of the box between min and max (a solid block: floor slab, wall,
    // platform).
    void AddBox(const Vector3& min, const Vector3& max, int area = 0);
    // Appends a horizontal rectangle at height y from (minX, minZ) to (maxX, maxZ).
    void AddFloor(float minX, float minZ, float maxX, float maxZ, float y, int area = 0);
};

} // namespace engine
