/*
 * Turns a character to the heading of its look source and hands the stick values on as they came.
 */
#include "src/locomotion/FirstPerson.h"

#include "src/camera/ILookSource.h"
#include "src/locomotion/CharacterLocomotion.h"
#include "src/locomotion/MathUtility.h"

#include "engine/core/SceneObject.h"

namespace chase::Controller::Character::MovementTypes {

float FirstPerson::GetYawRotation(float /*characterHorizontalMovement*/, float /*characterForwardMovement*/,
                                  float /*cameraHorizontalMovement*/, float /*cameraVerticalMovement*/)
{
    const ILookSource* lookSource = m_CharacterLocomotion->LookSource();
    // Returning the body's own yaw makes the target equal to the present heading, so the character
    // does not turn.
    if (lookSource == nullptr) {
        return m_CharacterLocomotion->Rotation().EulerAngles().y;
    }
    // Wraps the angle once: a look source at 270 gives -90, one at 180 stays 180.
    return MathUtility::ClampInnerAngle(lookSource->SceneObject().GetTransform().EulerAngles().y);
}

engine::Vector2 FirstPerson::GetInputVector(engine::Vector2 inputVector) { return inputVector; }

} // namespace chase::Controller::Character::MovementTypes
