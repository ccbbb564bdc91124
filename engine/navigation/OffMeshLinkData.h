#pragma once

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshSource.h"

namespace engine {

// The link an agent is crossing (or about to cross), as the agent reports it. Start and end are
// the points where the agent leaves and rejoins the surface, in the direction it crosses.
struct OffMeshLinkData {
    // False when the agent is on no link; every other field is then default.
    bool Valid = false;
    // False once the link has been switched off (NavMesh::SetLinkActive).
    bool Activated = false;
    OffMeshLinkType LinkType = OffMeshLinkType::Manual;
    Vector3 StartPosition;
    Vector3 EndPosition;
    // Navigation area of the link.
    int Area = 0;
    // Index of the link in the mesh source's Links.
    int LinkIndex = -1;
};

} // namespace engine
