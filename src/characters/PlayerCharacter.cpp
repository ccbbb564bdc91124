#include "src/characters/PlayerCharacter.h"

#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/network/INetworkCharacter.h"

#include "engine/core/StartupHooks.h"

namespace chase {

CHASE_STARTUP_HOOK(PlayerCharacter::DomainReset);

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

// The camera controller joins at the three steps below: AttachCharacter(CharacterLocomotion),
// SetViewType(FirstPerson when SaveManager.IsFirstPerson, else ThirdPersonHunter for an enemy,
// else ThirdPerson), and AttachCharacter(null) on despawn while GameManager.Instance exists.
// Until the scene has a camera controller there is nothing for them to do.

void PlayerCharacter::SetupCamera() {}

void PlayerCharacter::SelectViewType(bool /*isEnemy*/) {}

void PlayerCharacter::DetachCamera() {}

} // namespace chase
