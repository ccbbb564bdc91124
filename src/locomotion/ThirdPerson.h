#pragma once

#include "src/locomotion/MovementType.h"

namespace chase::Controller::Character::MovementTypes {

// The character turns to face the stick direction as seen from the look source and only ever
// moves forwards along its heading, at the stick's deflection.
class ThirdPerson final : public MovementType {
public:
    // With the stick released (both exactly 0) the current heading of the body, unwrapped in
    // [0, 360); otherwise the stick direction turned by the look source's rotation, in
    // (-180, 180]. Without a look source the stick is read in world axes (forward is +z).
    float GetYawRotation(float characterHorizontalMovement, float characterForwardMovement,
                         float cameraHorizontalMovement, float cameraVerticalMovement) override;
    // (0, s): s is the stick's length capped at max(|x|, |y|, 1), so a full diagonal gives 1.
    engine::Vector2 GetInputVector(engine::Vector2 inputVector) override;
};

} // namespace chase::Controller::Character::MovementTypes
