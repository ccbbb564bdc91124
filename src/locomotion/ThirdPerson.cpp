#include "src/locomotion/ThirdPerson.h"

#include "src/camera/ILookSource.h"
#include "src/locomotion/CharacterLocomotion.h"
#include "src/locomotion/MathUtility.h"

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"

namespace chase::Controller::Character::MovementTypes {

float ThirdPerson::GetYawRotation(float characterHorizontalMovement, float characterForwardMovement,
                                  float /*cameraHorizontalMovement*/, float /*cameraVerticalMovement*/)
{
    if (characterHorizontalMovement == 0.0f && characterForwardMovement == 0.0f) {
        return m_CharacterLocomotion->Rotation().EulerAngles().y;
    }
    const engine::Vector3 stick =
        engine::Vector3(characterHorizontalMovement, 0.0f, characterForwardMovement).Normalized();
    // Only the look source's heading turns the stick: with its pitch too, a camera looking down
    // would bend a diagonal stick towards the camera's forward (and straight down leaves no
    // heading at all).
    const ILookSource* lookSource = m_CharacterLocomotion->LookSource();
    const float viewYaw = lookSource != nullptr ? lookSource->SceneObject().GetTransform().Rotation().EulerAngles().y
                                                : 0.0f;
    const engine::Vector3 heading = engine::Quaternion::Euler(0.0f, viewYaw, 0.0f) * stick;
    const engine::Vector3 up = m_SceneObject->GetTransform().Up();
    return MathUtility::ClampInnerAngle(engine::Quaternion::LookRotation(heading, up).EulerAngles().y);
}

engine::Vector2 ThirdPerson::GetInputVector(engine::Vector2 inputVector)
{
    using engine::Mathf::Abs;
    using engine::Mathf::Max;
    const float cap = Max(Max(Abs(inputVector.x), Abs(inputVector.y)), 1.0f);
    return {0.0f, engine::Mathf::Min(inputVector.Magnitude(), cap)};
}

} // namespace chase::Controller::Character::MovementTypes
