/*
 * Ties a character's sibling components together and turns their events into changes of side, skin
 * and position. OnCreate looks the siblings up and hooks the spawn, despawn, death and revive
 * events; OnDestroy removes the same hooks. A network spawn runs SetEnemy, and a despawn hands a
 * pooled skin back. A revive reads the spine bone through SkeletonController, has StandingSpot
 * turn it into a place for the feet, moves the body there and then raises the revive event.
 */
#include "src/characters/BaseCharacter.h"

#include "src/abilities/CharacterAbilities.h"
#include "src/characters/CharacterSkin.h"
#include "src/characters/CharacterSkinHandler.h"
#include "src/characters/Health.h"
#include "src/characters/SkinManager.h"
#include "src/core/EventHandler.h"
#include "src/core/ObjectPool.h"
#include "src/game/LayerManager.h"
#include "src/game/PhysicsUtils.h"
#include "src/game/CharacterEvents.h"
#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/CharacterLocomotion.h"
#include "src/network/INetworkCharacter.h"

#include "engine/animation/AnimationController.h"
#include "engine/core/Random.h"
#include "engine/math/Mathf.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/RaycastHit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace chase {

namespace {

using engine::Callback;
using DeathAction = Callback<void(engine::Vector3, engine::Vector3)>;

// Standing up after a revive: the floor is looked for from this far above the spine (m), and a
// free place in rings this far apart (m) around it, out to this many rings.
constexpr float StandUpProbe = 1.0f;
// With six rings the farthest try lies 6 * 0.3 = 1.8 m from the spine.
constexpr float StandUpStep = 0.3f;
constexpr int StandUpRings = 6;

} // namespace

// The siblings are looked up first because the hooks below go through them; without a network
// character or health, that part's hooks are left out.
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

// Binds the same methods to the same object as OnCreate did, since a listener is taken off by
// handing over an equal callback.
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

// A second call is not refused: it replaces the actor id.
void BaseCharacter::Initialize(int actorId)
{
    IsInitialized = true;
    ActorId = actorId;
}

void BaseCharacter::SetEnemy(bool isEnemy)
{
    // Stored before the skin goes on, so that listeners told of the new skin already read the new
    // side. Without a skin manager or a skin, the flag still changes and the event below is still
    // raised.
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

// Virtual and already hooked in OnCreate, so an override in a derived class gets the event without
// subscribing itself.
void BaseCharacter::OnDeath(engine::Vector3 /*position*/, engine::Vector3 /*force*/) {}

void BaseCharacter::OnRevive()
{
    CharacterSkin* skin = SkinHandler != nullptr ? SkinHandler->CurrentSkin() : nullptr;
    const engine::AnimationController* controller = SkeletonController();
    if (const engine::Transform* spine = controller != nullptr ? controller->GetBoneTransform(engine::HumanBone::Spine)
                                                               : nullptr) {
        // Worked out before anything moves: the skin hangs under the character, so moving the body
        // first would carry the spine along and lose the place where it lay.
        const engine::Vector3 position = StandingSpot(spine->Position());
        if (engine::PhysicsBody* body = GetComponent<engine::PhysicsBody>()) {
            body->SetPosition(position);
        } else {
            GetTransform().SetPosition(position);
        }
    }
    if (skin != nullptr) {
        skin->GetTransform().SetLocalPosition(engine::Vector3::Zero());
    }
    // Raised last, so that listeners find the body and the skin already in their new places.
    EventHandler::Execute(&GetSceneObject(), CharacterEvents::OnCharacterRevive);
}

engine::Vector3 BaseCharacter::StandingSpot(const engine::Vector3& spine) const
{
    const auto* capsule = GetComponent<engine::CapsuleCollider>();
    if (capsule == nullptr) {
        return spine;
    }
    // The floor is the map's; the capsule must keep clear of the map and of the other characters
    // (the skin's bones are on the ignore-raycast layer, which neither query sees).
    const auto solids = static_cast<std::uint32_t>(LayerManager::SolidObjectLayers());
    // Clearing the character layer's bit keeps the ray from taking a character's capsule, this
    // one's included, for the floor.
    const std::uint32_t floors = solids & ~(1u << LayerManager::CharacterLayer);
    constexpr auto Triggers = engine::QueryTriggerInteraction::Ignore;
    const float radius = capsule->Radius();
    // A capsule is at least as high as its two round ends: radius 0.5 with height 0.6 counts as
    // 1.0.
    const float height = std::max(capsule->Height(), 2.0f * radius);
    // The floor below a point, looked for from a little above the lying body.
    auto floorBelow = [&](const engine::Vector3& point, engine::Vector3& floor) {
        engine::RaycastHit hit;
        // The ray starts 1 m above the point and reaches one capsule height below it: for a height
        // of 1.8 it is 2.8 m long. On a miss `floor` is left as it was.
        if (!engine::Physics::Raycast(point + engine::Vector3::Up() * StandUpProbe, engine::Vector3::Down(), hit,
                                      StandUpProbe + height, floors, Triggers)) {
            return false;
        }
        floor = hit.Point;
        return true;
    };
    // Whether a capsule standing on `feet` (lifted off the floor it would only touch) is free.
    std::array<engine::Collider*, 8> found{};
    auto isFree = [&](const engine::Vector3& feet) {
        // The query takes the centres of the capsule's round ends. With radius 0.3 and height 1.8
        // they lie at 0.3 + SkinWidth and 1.5 above the feet, so the capsule spans from SkinWidth
        // to 1.8 and does not count the floor it stands on as an obstacle.
        const engine::Vector3 bottom = feet + engine::Vector3::Up() * (radius + PhysicsUtils::SkinWidth);
        // For a capsule as high as it is wide, height - radius equals the radius; the lower limit
        // then keeps the top centre from falling below the bottom one.
        const engine::Vector3 top = feet + engine::Vector3::Up() * std::max(height - radius, radius + PhysicsUtils::SkinWidth);
        const int count = engine::Physics::OverlapCapsule(bottom, top, radius, found, solids, Triggers);
        for (int i = 0; i < count; ++i) {
            // The character's own colliders do not block it. Map geometry has no BaseCharacter
            // above it, so the lookup gives null, which differs from `this` and blocks.
            if (found[static_cast<std::size_t>(i)]->GetSceneObject().GetComponentInParent<BaseCharacter>() != this) {
                return false;
            }
        }
        return true;
    };
    // The spine's own place first, then rings around it, nearest first.
    constexpr int Directions = 8;
    for (int ring = 0; ring <= StandUpRings; ++ring) {
        const float distance = static_cast<float>(ring) * StandUpStep;
        // Ring 0 has distance zero, where every direction gives the same point, so it is tried
        // once; the other rings are tried every 45 degrees. That makes at most 1 + 6 * 8 = 49
        // tries.
        for (int i = 0; i < (ring == 0 ? 1 : Directions); ++i) {
            const float angle = 2.0f * engine::Mathf::Pi * static_cast<float>(i) / Directions;
            const engine::Vector3 point = spine + engine::Vector3(std::cos(angle), 0.0f, std::sin(angle)) * distance;
            engine::Vector3 feet;
            if (floorBelow(point, feet) && isFree(feet)) {
                return feet;
            }
        }
    }
    // No free place was found: standing up overlapping something is accepted, on the floor under
    // the spine if there is one.
    engine::Vector3 feet;
    return floorBelow(spine, feet) ? feet : spine;
}

engine::AnimationController* BaseCharacter::SkeletonController() const
{
    // The bridge's answer is final, even when it is null; the skin is searched only for a
    // character without a bridge.
    if (AnimatorMonitor != nullptr) {
        return AnimatorMonitor->Animator();
    }
    CharacterSkin* skin = SkinHandler != nullptr ? SkinHandler->CurrentSkin() : nullptr;
    return skin != nullptr ? skin->GetSceneObject().GetComponentInChildren<engine::AnimationController>(true)
                           : nullptr;
}

std::string BaseCharacter::GetRandomNickname()
{
    // The upper bound has to be exclusive here: 30 names have the indexes 0 to 29.
    const int index = engine::Random::Range(0, static_cast<int>(NicknameTable.size()));
    return std::string(NicknameTable[static_cast<std::size_t>(index)]);
}

} // namespace chase
