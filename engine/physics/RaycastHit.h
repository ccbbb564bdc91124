#pragma once

#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class PhysicsBody;
class SceneObject;

// What a ray or sphere cast hit. The pointers are valid until the collider is destroyed; keep a
// WeakHandle instead when a hit is held across frames.
struct RaycastHit {
    // World-space point on the surface that was hit (m).
    Vector3 Point;
    // Unit surface normal at Point, pointing out of the collider that was hit.
    Vector3 Normal;
    // Rays: from the origin to Point. Sphere casts: how far the sphere's centre travelled before
    // it touched (m).
    float Distance = 0.0f;
    engine::Collider* Collider = nullptr;
    // The collider's scene object.
    engine::SceneObject* SceneObject = nullptr;
    // The body the collider belongs to; null for a static collider.
    engine::PhysicsBody* Body = nullptr;
};

} // namespace engine
