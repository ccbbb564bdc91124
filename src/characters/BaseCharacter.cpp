#include "src/characters/BaseCharacter.h"

#include "src/characters/Health.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/network/INetworkCharacter.h"

#include "engine/core/Random.h"

namespace chase {

namespace {
using engine::Callback;
} // namespace

void BaseCharacter::OnCreate()
{
    // CharacterLocomotion, SkinHandler, AnimatorMonitor and CharacterAbilities join the character
    // with the locomotion, skin and ability systems.
    NetworkCharacter = GetComponent<INetworkCharacter>();
    Health = GetComponent<CharacterHealth>();

    if (NetworkCharacter != nullptr) {
        NetworkCharacter->OnSpawned().AddListener(Callback<void()>::Bind<&BaseCharacter::OnNetworkCharacterSpawned>(this));
        NetworkCharacter->OnDespawned().AddListener(
            Callback<void()>::Bind<&BaseCharacter::OnNetworkCharacterDespawned>(this));
    }
    Nickname = GetRandomNickname();
    EventHandler::Subscribe(&GetSceneObject(), CharacterEvents::OnCharacterDeath,
                            Callback<void(engine::Vector3, engine::Vector3)>::Bind<&BaseCharacter::OnDeath>(this));
    if (Health != nullptr) {
        Health->OnReviveEvent().AddListener(Callback<void()>::Bind<&BaseCharacter::OnRevive>(this));
    }
}

void BaseCharacter::OnDestroy()
{
    if (NetworkCharacter != nullptr) {
        NetworkCharacter->OnSpawned().RemoveListener(
            Callback<void()>::Bind<&BaseCharacter::OnNetworkCharacterSpawned>(this));
        NetworkCharacter->OnDespawned().RemoveListener(
            Callback<void()>::Bind<&BaseCharacter::OnNetworkCharacterDespawned>(this));
    }
    EventHandler::Unsubscribe(&GetSceneObject(), CharacterEvents::OnCharacterDeath,
                              Callback<void(engine::Vector3, engine::Vector3)>::Bind<&BaseCharacter::OnDeath>(this));
    if (Health != nullptr) {
        Health->OnReviveEvent().RemoveListener(Callback<void()>::Bind<&BaseCharacter::OnRevive>(this));
    }
}

void BaseCharacter::Initialize(int actorId)
{
    IsInitialized = true;
    ActorId = actorId;
}

void BaseCharacter::SetEnemy(bool isEnemy)
{
    IsEnemy = isEnemy;
    EventHandler::Execute(this, CharacterEvents::OnCharacterIsEnemyChanged, isEnemy);
}

void BaseCharacter::OnNetworkCharacterSpawned() { SetEnemy(NetworkCharacter->IsEnemy()); }

void BaseCharacter::OnNetworkCharacterDespawned() {}

void BaseCharacter::OnDeath(engine::Vector3 /*position*/, engine::Vector3 /*force*/) {}

void BaseCharacter::OnRevive() { EventHandler::Execute(&GetSceneObject(), CharacterEvents::OnCharacterRevive); }

std::string BaseCharacter::GetRandomNickname()
{
    return std::string(NicknameTable[static_cast<std::size_t>(engine::Random::Range(0, 30))]);
}

} // namespace chase
