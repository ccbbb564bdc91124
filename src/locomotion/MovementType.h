#pragma once

#include "engine/math/Vector2.h"

namespace engine {
class SceneObject;
} // namespace engine

namespace chase {
class CharacterLocomotion;
}

namespace chase::Controller::Character::MovementTypes {

// How stick input becomes a heading and the input vector the motor consumes. The motor holds one
// instance of each class configured on the character template and switches between them by class
// (CharacterLocomotion::SetMovementType); the player's follows the camera perspective.
class MovementType {
public:
    virtual ~MovementType() = default;

    // Called once by the motor when it is created, before any other operation.
    virtual void Initialize(CharacterLocomotion* characterLocomotion);
    // The target heading (degrees about the world up axis) for the character input (sideways,
    // forwards, each -1..1) and the camera input of this frame.
    virtual float GetYawRotation(float characterHorizontalMovement, float characterForwardMovement,
                                 float cameraHorizontalMovement, float cameraVerticalMovement) = 0;
    // The input vector (x sideways, y forwards) the motor uses for `inputVector` from the stick.
    virtual engine::Vector2 GetInputVector(engine::Vector2 inputVector) = 0;

protected:
    CharacterLocomotion* m_CharacterLocomotion = nullptr;
    engine::SceneObject* m_SceneObject = nullptr;
};

} // namespace chase::Controller::Character::MovementTypes
