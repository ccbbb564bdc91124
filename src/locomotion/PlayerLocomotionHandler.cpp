#include "src/locomotion/PlayerLocomotionHandler.h"

#include "src/locomotion/CharacterLocomotion.h"
#include "src/locomotion/MovementType.h"
#include "src/locomotion/PlayerInput.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace chase {

void PlayerLocomotionHandler::OnCreate()
{
    CharacterLocomotionHandler::OnCreate();
    m_PlayerInput = GetComponent<PlayerInput>();
    if (m_PlayerInput == nullptr) {
        engine::Log::Error("PlayerLocomotionHandler on '{}': there is no PlayerInput on the object",
                           GetSceneObject().Name());
    }
}

void PlayerLocomotionHandler::OnUpdate()
{
    // 1. Abilities are started and stopped from buttons here (UpdateAbilityInput with the ability
    //    manager's abilities and m_PlayerInput) once the character carries an ability manager.
    // 2. The base step.
    CharacterLocomotionHandler::OnUpdate();
    if (m_PlayerInput == nullptr) {
        return;
    }
    // 3. Sticks and look input, raw.
    const float cameraHorizontal = m_PlayerInput->GetAxisRawInternal("Mouse X");
    const float cameraVertical = m_PlayerInput->GetAxisRawInternal("Mouse Y");
    SetHorizontal(m_PlayerInput->GetAxisRawInternal("Horizontal"));
    SetForward(m_PlayerInput->GetAxisRawInternal("Vertical"));
    // 4. The heading, as the current movement type makes it.
    if (m_CharacterLocomotion != nullptr && m_CharacterLocomotion->MovementType() != nullptr) {
        SetYaw(m_CharacterLocomotion->MovementType()->GetYawRotation(Horizontal(), Forward(), cameraHorizontal,
                                                                     cameraVertical));
    }
    // 5. Pitch gathers the vertical look input.
    SetPitch(Pitch() + m_PlayerInput->GetAxisRawInternal("Mouse Y"));
    // 6. The scene's camera controller is turned here with Move(cameraHorizontal, -cameraVertical,
    //    no look delta) once the game scene has one.
}

} // namespace chase
