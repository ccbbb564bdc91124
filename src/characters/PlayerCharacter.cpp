/*
 * Ties the owned character to the scene's camera and to the static Local reference. Each override
 * runs the base step and then acts only when IsOwner holds, so a character that is not owned gets
 * the base behaviour alone; spawning also attaches the camera ahead of the base step. Attaching
 * goes through SetupCamera and DetachCamera and the choice of view through SelectViewType. These
 * look the controller up anew on each call and do nothing when it is null.
 */
#include "src/characters/PlayerCharacter.h"

#include "src/camera/CameraController.h"
#include "src/camera/FirstPerson.h"
#include "src/camera/SaveManager.h"
#include "src/camera/ThirdPerson.h"
#include "src/camera/ThirdPersonHunter.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/game/GameComponents.h"
#include "src/game/GameManager.h"
#include "src/network/INetworkCharacter.h"

#include "engine/core/StartupHooks.h"

namespace chase {

CHASE_STARTUP_HOOK(PlayerCharacter::DomainReset);

// A character without a network character counts as not owned, so these overrides neither make it
// Local nor let it touch the camera.
bool PlayerCharacter::IsOwner() const { return NetworkCharacter != nullptr && NetworkCharacter->IsOwner(); }

void PlayerCharacter::Initialize(int actorId)
{
    BaseCharacter::Initialize(actorId);
    if (IsOwner()) {
        s_Local = this;
    }
}

void PlayerCharacter::SetEnemy(bool isEnemy)
{
    BaseCharacter::SetEnemy(isEnemy);
    if (IsOwner()) {
        SelectViewType(isEnemy);
    }
}

void PlayerCharacter::OnNetworkCharacterSpawned()
{
    if (IsOwner()) {
        SetupCamera();
    }
    BaseCharacter::OnNetworkCharacterSpawned();
    if (IsOwner()) {
        // The cast matters: listeners hear only raises of exactly their own argument types, so a
        // raise with PlayerCharacter* would miss those taking BaseCharacter*.
        EventHandler::Execute(CharacterEvents::OnLocalCharacterSpawned, static_cast<BaseCharacter*>(this));
    }
}

void PlayerCharacter::OnNetworkCharacterDespawned()
{
    BaseCharacter::OnNetworkCharacterDespawned();
    if (IsOwner()) {
        DetachCamera();
    }
}

void PlayerCharacter::OnRevive()
{
    BaseCharacter::OnRevive();
    if (IsOwner()) {
        SelectViewType(IsEnemy);
    }
}

CameraController* PlayerCharacter::SceneCameraController()
{
    GameComponents* components = GameComponents::Existing();
    return components != nullptr ? components->GetCameraController() : nullptr;
}

void PlayerCharacter::SetupCamera()
{
    if (CameraController* controller = SceneCameraController()) {
        controller->AttachCharacter(CharacterLocomotion);
    }
}

void PlayerCharacter::SelectViewType(bool isEnemy)
{
    CameraController* controller = SceneCameraController();
    if (controller == nullptr) {
        return;
    }
    // The stored choice is tested first, so in first person the side makes no difference.
    if (SaveManager::IsFirstPerson()) {
        controller->SetViewType<Controller::Camera::FirstPerson>();
    } else if (isEnemy) {
        controller->SetViewType<Controller::Camera::ThirdPersonHunter>();
    } else {
        controller->SetViewType<Controller::Camera::ThirdPerson>();
    }
}

void PlayerCharacter::DetachCamera()
{
    // While the game shuts down the manager (and the scene's camera) may be gone already.
    if (GameManager::Existing() == nullptr) {
        return;
    }
    if (CameraController* controller = SceneCameraController()) {
        controller->AttachCharacter(nullptr);
    }
}

} // namespace chase
