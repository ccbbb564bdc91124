#pragma once

#include "src/network/INetworkPhysicsObject.h"

#include "engine/core/Component.h"

namespace engine {
struct RaycastHit;
}

namespace chase {

// The physics queries of one character, run on the engine's physics world. Triggers are treated
// as the world's global setting says.
class NetworkPhysicsObject : public engine::Component, public INetworkPhysicsObject {
public:
    bool Raycast(const engine::Vector3& origin, const engine::Vector3& direction, float length, NetworkRaycastHit& hit,
                 int layerMask) override;
    int OverlapSphere(const engine::Vector3& origin, float radius, std::span<engine::Collider*> results,
                      int layerMask) override;

    static NetworkRaycastHit CopyHit(const engine::RaycastHit& hit);
};

} // namespace chase
