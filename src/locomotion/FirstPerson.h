#pragma once

#include "src/locomotion/MovementType.h"

namespace chase::Controller::Character::MovementTypes {

// The character always faces where its look source looks; the stick strafes and walks, backwards
// too.
class FirstPerson final : public MovementType {
public:
    // The heading of the look source's scene object, in (-180, 180]. Without a look source the
    // character keeps its current heading.
    float GetYawRotation(float characterHorizontalMovement, float characterForwardMovement,
                         float cameraHorizontalMovement, float cameraVerticalMovement) override;
    // The stick unchanged.
    engine::Vector2 GetInputVector(engine::Vector2 inputVector) override;
};

} // namespace chase::Controller::Character::MovementTypes
