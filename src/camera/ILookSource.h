#pragma once

#include "engine/math/Vector3.h"

namespace engine {
class SceneObject;
}

namespace chase {

// Where a character's eyes are and where they look: the camera controller for the local player,
// a head-bone follower for bots. The movement types read the heading of its scene object.
class ILookSource {
public:
    virtual ~ILookSource() = default;

    // The scene object whose rotation is the look rotation.
    virtual engine::SceneObject& SceneObject() const = 0;
    // World position the character looks from (m).
    virtual engine::Vector3 GetLookPosition() const = 0;
    // World direction the character looks in (unit length).
    virtual engine::Vector3 GetLookDirection() const = 0;
};

} // namespace chase
