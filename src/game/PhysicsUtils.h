#pragma once

namespace chase {

class PhysicsUtils {
public:
    PhysicsUtils() = delete;

    // Extra reach of ground checks beyond a collider's surface (m); CharacterLocomotion adds it
    // to half the capsule height.
    static constexpr float SkinWidth = 0.08f;
};

} // namespace chase
