#pragma once

#include <string_view>

namespace engine {

// The navigation areas: an index (0 to Count - 1) tags surfaces and links, and a cost per area
// multiplies the length of path through it. The first three have names; the others are free for
// map data to use by index. Costs are shared by every mesh and agent of the program.
class NavMeshArea {
public:
    static constexpr int Count = 32;
    static constexpr int Walkable = 0;
    // Triangles and boxes of this area are cut out of the mesh.
    static constexpr int NotWalkable = 1;
    static constexpr int Jump = 2;

    // "Walkable", "Not Walkable", "Jump"; -1 for any other name.
    static int FromName(std::string_view name);
    // The name of a named area; empty for the others.
    static std::string_view Name(int area);

    // Cost factor of an area, at least 1 (defaults: 1, except 2 for "Jump"). An index out of
    // range or a cost below 1 is logged as an error and ignored.
    static float Cost(int area);
    static void SetCost(int area, float cost);
    // Back to the defaults (start-up does this).
    static void ResetCosts();

    static bool IsValid(int area) { return area >= 0 && area < Count; }
};

} // namespace engine
