#pragma once

#include "engine/math/Vector3.h"

namespace engine {
class Collider;
class SceneObject;
} // namespace engine

namespace chase {

// A ray hit as gameplay code sees it. A miss leaves every field zero or empty.
struct NetworkRaycastHit {
    engine::SceneObject* SceneObject = nullptr; // the scene object of the collider that was hit
    engine::Vector3 Normal;                     // surface normal at the hit point
    engine::Vector3 Point;                      // world-space hit point
    float Distance = 0.0f;                      // from the ray origin to the hit point (m)
    engine::Collider* Collider = nullptr;
};

} // namespace chase
