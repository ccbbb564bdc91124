#include "src/characters/PlayerCharacter.h"

#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/network/INetworkCharacter.h"

#include "engine/core/StartupHooks.h"

namespace chase {

CHASE_STARTUP_HOOK(PlayerCharacter::DomainReset);

void PlayerCharacter::Initialize(int actorId)
{
    BaseCharacter::Initialize(actorId);
    if (NetworkCharacter != nullptr && NetworkCharacter->IsOwner()) {
        s_Local = this;
    }
}

void PlayerCharacter::OnNetworkCharacterSpawned()
{
    BaseCharacter::OnNetworkCharacterSpawned();
    if (NetworkCharacter->IsOwner()) {
        EventHandler::Execute(CharacterEvents::OnLocalCharacterSpawned, static_cast<BaseCharacter*>(this));
    }
}

} // namespace chase
