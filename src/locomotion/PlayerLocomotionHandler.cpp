#include "src/locomotion/PlayerLocomotionHandler.h"

#include "src/abilities/Ability.h"
#include "src/abilities/CharacterAbilities.h"
#include "src/camera/CameraController.h"
#include "src/game/GameComponents.h"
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
    // The input is switched off while the player is dead: it then reads as no input at all, so
    // the character stops instead of walking on with the last stick values.
    PlayerInput* input = m_PlayerInput != nullptr && m_PlayerInput->Enabled() ? m_PlayerInput : nullptr;
    // 1. Abilities start and stop from buttons.
    if (m_CharacterAbilities != nullptr) {
        UpdateAbilityInput(m_CharacterAbilities->Abilities(), input);
    }
    // 2. The base step.
    CharacterLocomotionHandler::OnUpdate();
    if (input == nullptr) {
        SetHorizontal(0.0f);
        SetForward(0.0f);
        // The camera still follows the body (the ragdoll view orbits the falling one), unturned.
        TurnCamera(0.0f, 0.0f);
        return;
    }
    // 3. Sticks and look input, raw.
    const float cameraHorizontal = input->GetAxisRawInternal("Mouse X");
    const float cameraVertical = input->GetAxisRawInternal("Mouse Y");
    SetHorizontal(input->GetAxisRawInternal("Horizontal"));
    SetForward(input->GetAxisRawInternal("Vertical"));
    // 4. The heading, as the current movement type makes it.
    if (m_CharacterLocomotion != nullptr && m_CharacterLocomotion->MovementType() != nullptr) {
        SetYaw(m_CharacterLocomotion->MovementType()->GetYawRotation(Horizontal(), Forward(), cameraHorizontal,
                                                                     cameraVertical));
    }
    // 5. Pitch gathers the vertical look input.
    SetPitch(Pitch() + input->GetAxisRawInternal("Mouse Y"));
    // 6. The scene's camera turns with the look input.
    TurnCamera(cameraHorizontal, cameraVertical);
}

void PlayerLocomotionHandler::TurnCamera(float cameraHorizontal, float cameraVertical)
{
    // Positive pitch looks down, while "Mouse Y" is positive up.
    GameComponents* components = GameComponents::Existing();
    if (CameraController* camera = components != nullptr ? components->GetCameraController() : nullptr) {
        camera->Move(cameraHorizontal, -cameraVertical, engine::Vector2::Zero());
    }
}

void PlayerLocomotionHandler::UpdateAbilityInput(std::span<const std::unique_ptr<Ability>> abilities,
                                                 const INetworkInputBridge* inputBridge)
{
    if (inputBridge == nullptr || m_CharacterAbilities == nullptr) {
        return;
    }
    for (const std::unique_ptr<Ability>& ability : abilities) {
        if (ability->IsActive() && ability->CanInputStopAbility(*inputBridge)) {
            m_CharacterAbilities->TryStopAbility(ability.get(), false);
        }
        if (!ability->IsActive() && ability->CanInputStartAbility(*inputBridge)) {
            m_CharacterAbilities->TryStartAbility(ability.get(), false);
        }
    }
}

} // namespace chase
