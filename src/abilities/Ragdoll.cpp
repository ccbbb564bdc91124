#include "src/abilities/Ragdoll.h"

#include "src/camera/CameraController.h"
#include "src/camera/Ragdoll.h"
#include "src/characters/BaseCharacter.h"
#include "src/characters/CharacterSkin.h"
#include "src/core/EventHandler.h"
#include "src/core/Scheduler.h"
#include "src/game/CharacterEvents.h"
#include "src/game/GameComponents.h"
#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/CharacterLocomotion.h"
#include "src/network/INetworkCharacter.h"

#include "engine/assets/FieldList.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"

namespace chase {

namespace {

using DeathAction = engine::Callback<void(engine::Vector3, engine::Vector3)>;
using ReviveAction = engine::Callback<void()>;
using SkinAction = engine::Callback<void(CharacterSkin*)>;

} // namespace

void Ragdoll::Describe(engine::FieldList<Ragdoll>& fields)
{
    fields.Inherit<Ability>();
    fields.Add("m_StartOnDeath", &Ragdoll::m_StartOnDeath);
    fields.Add("m_StartDelay", &Ragdoll::m_StartDelay);
    fields.Add("m_DeathForceMultiplier", &Ragdoll::m_DeathForceMultiplier);
}

void Ragdoll::EnableRagdoll(bool enable, engine::Vector3 force, engine::Vector3 position)
{
    m_Limp = enable;
    m_AtRest = false;
    if (m_AnimatorMonitor != nullptr) {
        m_AnimatorMonitor->EnableOrDisable(!enable);
    }
    if (enable) {
        m_CharacterLocomotion->ResetRotationPosition();
    }
    const bool throws = enable && force != engine::Vector3::Zero();
    for (const engine::WeakHandle<engine::PhysicsBody>& handle : m_Rigidbodies) {
        if (engine::PhysicsBody* body = handle.Get()) {
            body->SetIsKinematic(!enable);
            // Every bone gets the whole force: light limbs fly further than the trunk.
            if (throws) {
                body->AddForceAtPosition(force, position, engine::ForceMode::Force);
            }
        }
    }
    for (const engine::WeakHandle<engine::Collider>& handle : m_Colliders) {
        if (engine::Collider* collider = handle.Get()) {
            collider->SetEnabled(enable);
        }
    }
    for (engine::Collider* collider : m_CharacterLocomotion->Colliders()) {
        collider->SetEnabled(!enable);
    }
    if (m_MainRigidobdy != nullptr) {
        m_MainRigidobdy->SetIsKinematic(enable);
    }
}

void Ragdoll::OnDeath(engine::Vector3 position, engine::Vector3 force)
{
    if (!m_StartOnDeath || IsActive()) {
        return;
    }
    m_Position = position;
    m_Force = force * m_DeathForceMultiplier;
    StartAbility();
}

void Ragdoll::OnAbilityStarted()
{
    Ability::OnAbilityStarted();
    // The local player watches their own body fall: the camera takes the ragdoll view before the
    // body goes limp, so with no start delay it already follows the spine when the throw lands.
    // A bot's death leaves the player's camera alone. The revive's step of the player character
    // picks the player's own view again.
    const INetworkCharacter* network = m_Character != nullptr ? m_Character->NetworkCharacter : nullptr;
    if (network != nullptr && network->IsOwner()) {
        const GameComponents* components = GameComponents::Existing();
        if (CameraController* camera = components != nullptr ? components->GetCameraController() : nullptr) {
            camera->SetViewType<Controller::Camera::Ragdoll>();
        }
    }
    Scheduler::CancelIfPending(m_EnableEvent);
    m_EnableEvent = Scheduler::Schedule(m_StartDelay, ScheduledEvent::ActionType::Bind<&Ragdoll::EnableStoredRagdoll>(this));
}

void Ragdoll::EnableStoredRagdoll()
{
    m_EnableEvent = {};
    EnableRagdoll(true, m_Force, m_Position);
}

void Ragdoll::UpdateAbility()
{
    Ability::UpdateAbility();
    if (m_Limp && !m_AtRest && AllBonesAsleep()) {
        LayToRest();
    }
}

bool Ragdoll::AllBonesAsleep() const
{
    // The bones are joined into one island, which Bullet puts to sleep as a whole: while the body
    // moves, the first bone already answers.
    bool any = false;
    for (const engine::WeakHandle<engine::PhysicsBody>& handle : m_Rigidbodies) {
        if (const engine::PhysicsBody* body = handle.Get()) {
            if (!body->IsSleeping()) {
                return false;
            }
            any = true;
        }
    }
    return any;
}

void Ragdoll::LayToRest()
{
    m_AtRest = true;
    // Kinematic first, so that each bone keeps its pose while its shape goes; then a kinematic
    // body with nothing to collide with and no simulated body joined to it leaves the world, and
    // so do the joints between the bones.
    for (const engine::WeakHandle<engine::PhysicsBody>& handle : m_Rigidbodies) {
        if (engine::PhysicsBody* body = handle.Get()) {
            body->SetIsKinematic(true);
        }
    }
    for (const engine::WeakHandle<engine::Collider>& handle : m_Colliders) {
        if (engine::Collider* collider = handle.Get()) {
            collider->SetEnabled(false);
        }
    }
}

void Ragdoll::OnCharacterRevive() { StopAbility(); }

void Ragdoll::OnAbilityStopped()
{
    Ability::OnAbilityStopped();
    // A revive within the start delay: the body never goes limp.
    Scheduler::CancelIfPending(m_EnableEvent);
    EnableRagdoll(false, engine::Vector3::Zero(), engine::Vector3::Zero());
}

void Ragdoll::OnSkinChanged(CharacterSkin* skin)
{
    m_Rigidbodies.clear();
    m_Colliders.clear();
    if (skin != nullptr) {
        std::vector<engine::PhysicsBody*> bodies;
        std::vector<engine::Collider*> colliders;
        skin->GetSceneObject().GetComponentsInChildren(bodies);
        skin->GetSceneObject().GetComponentsInChildren(colliders);
        m_Rigidbodies.assign(bodies.begin(), bodies.end());
        m_Colliders.assign(colliders.begin(), colliders.end());
    }
    EnableRagdoll(false, engine::Vector3::Zero(), engine::Vector3::Zero());
}

void Ragdoll::OnInitialize()
{
    Ability::OnInitialize();
    m_Rigidbodies.clear();
    m_Colliders.clear();
    m_MainRigidobdy = m_SceneObject->GetComponent<engine::PhysicsBody>();
    EventHandler::Subscribe(m_SceneObject, CharacterEvents::OnCharacterSkinChanged,
                            SkinAction::Bind<&Ragdoll::OnSkinChanged>(this));
    EventHandler::Subscribe(m_SceneObject, CharacterEvents::OnCharacterDeath, DeathAction::Bind<&Ragdoll::OnDeath>(this));
    EventHandler::Subscribe(m_SceneObject, CharacterEvents::OnCharacterRevive,
                            ReviveAction::Bind<&Ragdoll::OnCharacterRevive>(this));
}

void Ragdoll::OnDeinitialize()
{
    Ability::OnDeinitialize();
    EventHandler::Unsubscribe(m_SceneObject, CharacterEvents::OnCharacterSkinChanged,
                              SkinAction::Bind<&Ragdoll::OnSkinChanged>(this));
    EventHandler::Unsubscribe(m_SceneObject, CharacterEvents::OnCharacterDeath,
                              DeathAction::Bind<&Ragdoll::OnDeath>(this));
    EventHandler::Unsubscribe(m_SceneObject, CharacterEvents::OnCharacterRevive,
                              ReviveAction::Bind<&Ragdoll::OnCharacterRevive>(this));
    // The scheduler must not call into an ability that is going away.
    Scheduler::CancelIfPending(m_EnableEvent);
}

} // namespace chase
