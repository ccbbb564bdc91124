#pragma once

#include "engine/navigation/NavMeshSource.h"

// Small maps whose meshes can be worked out by hand. With the default build settings the walkable
// surface lies 0.1 m (one cell) above the floors, 0.4 m from walls, 0.5 m from open floor edges.
namespace chase::testing {

// A 10 x 10 m floor with a wall (x 4..6, z 0..7, 1.5 m high) reaching in from the z = 0 side:
// walking from x = 2 to x = 8 at z = 2 means going round the wall's end at z = 7.4.
inline engine::NavMeshSource WallRoom()
{
    engine::NavMeshSource source;
    source.AddFloor(0.0f, 0.0f, 10.0f, 10.0f, 0.0f);
    source.AddBox({4.0f, 0.0f, 0.0f}, {6.0f, 1.5f, 7.0f});
    return source;
}

// Three floors in a row along x, 6 m wide (z 0..6): A (x 0..8, y 0), a 2 m gap, B (x 10..14,
// y 0), then C (x 14..22) 2 m lower. Link 0 jumps the gap (7.5 -> 10.5, both ways); link 1
// drops from B's edge onto C (13.5 -> 15, one way). From (2, 0, 3) to (20, -2, 3) the path is
// 5.5 + 3 + 3 + 2.5 + 5 = 19 m.
inline engine::NavMeshSource LinkCourse()
{
    engine::NavMeshSource source;
    source.AddFloor(0.0f, 0.0f, 8.0f, 6.0f, 0.0f);
    source.AddFloor(10.0f, 0.0f, 14.0f, 6.0f, 0.0f);
    source.AddFloor(14.0f, 0.0f, 22.0f, 6.0f, -2.0f);
    source.Links.push_back({.Start = {7.5f, 0.0f, 3.0f}, .End = {10.5f, 0.0f, 3.0f},
                            .Type = engine::OffMeshLinkType::JumpAcross});
    source.Links.push_back({.Start = {13.5f, 0.0f, 3.0f}, .End = {15.0f, -2.0f, 3.0f},
                            .Type = engine::OffMeshLinkType::DropDown});
    return source;
}

// An open floor of `width` x `depth` metres from the origin.
inline engine::NavMeshSource OpenFloor(float width, float depth)
{
    engine::NavMeshSource source;
    source.AddFloor(0.0f, 0.0f, width, depth, 0.0f);
    return source;
}

} // namespace chase::testing
