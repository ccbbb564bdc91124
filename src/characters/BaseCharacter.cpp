#include "src/characters/BaseCharacter.h"

#include "src/abilities/CharacterAbilities.h"
#include "src/characters/CharacterSkin.h"
#include "src/characters/CharacterSkinHandler.h"
#include "src/characters/Health.h"
#include "src/characters/SkinManager.h"
#include "src/core/EventHandler.h"
#include "src/core/ObjectPool.h"
#include "src/game/CharacterEvents.h"
#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/CharacterLocomotion.h"
#include "src/network/INetworkCharacter.h"

#include "engine/animation/AnimationController.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsBody.h"

namespace chase {

namespace {

using engine::Callback;
using DeathAction = Callback<void(engine::Vector3, engine::Vector3)>;

} // namespace

void BaseCharacter::OnCreate()
{
    CharacterLocomotion = GetComponent<chase::CharacterLocomotion>();
    NetworkCharacter = GetComponent<INetworkCharacter>();
    SkinHandler = GetComponent<CharacterSkinHandler>();
    Health = GetComponent<CharacterHealth>();
    AnimatorMonitor = GetComponent<chase::AnimatorMonitor>();
    CharacterAbilities = GetComponent<chase::CharacterAbilities>();

    if (NetworkCharacter != nullptr) {
        NetworkCharacter->OnSpawned().AddListener(
            Callback<void()>::Bind<&BaseCharacter::OnNetworkCharacterSpawned>(this));
        NetworkCharacter->OnDespawned().AddListener(
            Callback<void()>::Bind<&BaseCharacter::OnNetworkCharacterDespawned>(this));
    }
    Nickname = GetRandomNickname();
    EventHandler::Subscribe(&GetSceneObject(), CharacterEvents::OnCharacterDeath,
                            DeathAction::Bind<&BaseCharacter::OnDeath>(this));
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
                              DeathAction::Bind<&BaseCharacter::OnDeath>(this));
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
    if (SkinManager* skins = SkinManager::Instance()) {
        CharacterSkin* skin = isEnemy ? skins->GetEnemySkin() : skins->GetPlayerSkin();
        if (skin != nullptr && SkinHandler != nullptr) {
            SkinHandler->SetSkin(skin);
        }
    }
    EventHandler::Execute(this, CharacterEvents::OnCharacterIsEnemyChanged, isEnemy);
}

void BaseCharacter::OnNetworkCharacterSpawned()
{
    if (NetworkCharacter != nullptr) {
        SetEnemy(NetworkCharacter->IsEnemy());
    }
}

void BaseCharacter::OnNetworkCharacterDespawned()
{
    CharacterSkin* skin = SkinHandler != nullptr ? SkinHandler->CurrentSkin() : nullptr;
    if (skin != nullptr && ObjectPool::IsPoolObject(skin->GetSceneObject())) {
        ObjectPool::Return(skin->GetSceneObject());
    }
}

void BaseCharacter::OnDeath(engine::Vector3 /*position*/, engine::Vector3 /*force*/) {}

void BaseCharacter::OnRevive()
{
    CharacterSkin* skin = SkinHandler != nullptr ? SkinHandler->CurrentSkin() : nullptr;
    const engine::AnimationController* controller = SkeletonController();
    if (const engine::Transform* spine = controller != nullptr ? controller->GetBoneTransform(engine::HumanBone::Spine)
                                                               : nullptr) {
        const engine::Vector3 position = spine->Position();
        if (engine::PhysicsBody* body = GetComponent<engine::PhysicsBody>()) {
            body->SetPosition(position);
        } else {
            GetTransform().SetPosition(position);
        }
    }
    if (skin != nullptr) {
        skin->GetTransform().SetLocalPosition(engine::Vector3::Zero());
    }
    EventHandler::Execute(&GetSceneObject(), CharacterEvents::OnCharacterRevive);
}

engine::AnimationController* BaseCharacter::SkeletonController() const
{
    if (AnimatorMonitor != nullptr) {
        return AnimatorMonitor->Animator();
    }
    CharacterSkin* skin = SkinHandler != nullptr ? SkinHandler->CurrentSkin() : nullptr;
    return skin != nullptr ? skin->GetSceneObject().GetComponentInChildren<engine::AnimationController>(true)
                           : nullptr;
}

std::string BaseCharacter::GetRandomNickname()
{
    const int index = engine::Random::Range(0, static_cast<int>(NicknameTable.size()));
    return std::string(NicknameTable[static_cast<std::size_t>(index)]);
}

} // namespace chase
