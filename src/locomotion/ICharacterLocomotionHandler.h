#pragma once

namespace chase {

// What drives a character's motor: the heading and the stick values that go into each physics
// step.
class ICharacterLocomotionHandler {
public:
    virtual ~ICharacterLocomotionHandler() = default;

    // Target heading (degrees about the world up axis).
    virtual float Yaw() const = 0;
    // Accumulated vertical look input (degrees); nothing reads it.
    virtual float Pitch() const = 0;
    // Sideways and forward stick values, -1..1.
    virtual float Horizontal() const = 0;
    virtual float Forward() const = 0;
};

} // namespace chase
