#pragma once

#include "src/network/NetworkRaycastHit.h"

#include <span>

namespace chase {

// The physics queries gameplay code runs, through the network layer rather than the engine.
class INetworkPhysicsObject {
public:
    virtual ~INetworkPhysicsObject() = default;

    // Closest hit along the ray within length (m) on the layers of layerMask. On a miss, hit is
    // cleared and the result is false.
    virtual bool Raycast(const engine::Vector3& origin, const engine::Vector3& direction, float length,
                         NetworkRaycastHit& hit, int layerMask) = 0;
    // Writes the colliders overlapping the sphere into results without allocating; returns how
    // many were written, never more than results holds.
    virtual int OverlapSphere(const engine::Vector3& origin, float radius, std::span<engine::Collider*> results,
                              int layerMask) = 0;
};

} // namespace chase
