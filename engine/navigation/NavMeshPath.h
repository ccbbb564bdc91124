#pragma once

#include "engine/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace engine {

enum class NavMeshPathStatus : std::int32_t {
    // The path reaches the destination.
    PathComplete = 0,
    // The destination cannot be reached; the path ends at the reachable point nearest to it.
    PathPartial = 1,
    // No path: no mesh, or an end that is not on it.
    PathInvalid = 2,
};

// A path as corners: the start, every turn, both ends of each link crossed, and the end.
struct NavMeshPath {
    std::vector<Vector3> Corners;
    NavMeshPathStatus Status = NavMeshPathStatus::PathInvalid;

    void Clear()
    {
        Corners.clear();
        Status = NavMeshPathStatus::PathInvalid;
    }
    // Metres along the corners.
    float Length() const;
};

// The answer of a point query on the mesh.
struct NavMeshHit {
    Vector3 Position;
    // Metres from the point asked about.
    float Distance = 0.0f;
    // Navigation area of the surface found.
    int Area = 0;
    bool Hit = false;
};

} // namespace engine
