/*
 * Forwards a character's ray and sphere queries to the engine's physics and turns engine hits into
 * the gameplay hit type.
 */
#include "src/network/NetworkPhysicsObject.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"

namespace chase {

bool NetworkPhysicsObject::Raycast(const engine::Vector3& origin, const engine::Vector3& direction, float length,
                                   NetworkRaycastHit& hit, int layerMask)
{
    engine::RaycastHit engineHit;
    // The cast keeps the mask's bits: -1 becomes 0xFFFFFFFF, which selects all 32 layers.
    if (engine::Physics::Raycast(origin, direction, engineHit, length, static_cast<std::uint32_t>(layerMask))) {
        hit = CopyHit(engineHit);
        return true;
    }
    // Callers may reuse one hit for several rays; without the reset an earlier collider would
    // remain in it.
    hit = NetworkRaycastHit();
    return false;
}

int NetworkPhysicsObject::OverlapSphere(const engine::Vector3& origin, float radius,
                                        std::span<engine::Collider*> results, int layerMask)
{
    return engine::Physics::OverlapSphere(origin, radius, results, static_cast<std::uint32_t>(layerMask));
}

NetworkRaycastHit NetworkPhysicsObject::CopyHit(const engine::RaycastHit& hit)
{
    NetworkRaycastHit copy;
    copy.Point = hit.Point;
    copy.Normal = hit.Normal;
    copy.Distance = hit.Distance;
    copy.Collider = hit.Collider;
    // The scene object is reached through the collider, so no collider means none.
    copy.SceneObject = hit.Collider != nullptr ? &hit.Collider->GetSceneObject() : nullptr;
    return copy;
}

} // namespace chase
