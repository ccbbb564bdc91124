/*
 * Answers look queries from a head bone or, failing that, from the component's own transform. The
 * character's skin event picks the look transform and is passed on as an attach event carrying
 * this component. The getters go through LookFrom, so position and direction come from the same
 * transform. The network spawn event ends the component's life on an owned character, and
 * OnDestroy then takes both listeners off again.
 */
#include "src/camera/LocalLookSource.h"

#include "src/characters/CharacterSkin.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/network/INetworkCharacter.h"

#include "engine/animation/AnimationController.h"
#include "engine/core/SceneObject.h"

namespace chase {

namespace {

using SkinAction = engine::Callback<void(CharacterSkin*)>;
using SpawnAction = engine::Callback<void()>;

} // namespace

void LocalLookSource::OnCreate()
{
    // The network character is optional: without one no spawn listener is added, and the component
    // stays.
    m_NetworkCharacter = GetComponent<INetworkCharacter>();
    if (m_NetworkCharacter != nullptr) {
        m_NetworkCharacter->OnSpawned().AddListener(SpawnAction::Bind<&LocalLookSource::OnSpawned>(this));
    }
    EventHandler::Subscribe(&GetSceneObject(), CharacterEvents::OnCharacterSkinChanged,
                            SkinAction::Bind<&LocalLookSource::OnCharacterSkinChanged>(this));
}

void LocalLookSource::OnDestroy()
{
    // Both listeners are bound to this component, so they have to go with it, or a later event
    // would call into a destroyed object.
    if (m_NetworkCharacter != nullptr) {
        m_NetworkCharacter->OnSpawned().RemoveListener(SpawnAction::Bind<&LocalLookSource::OnSpawned>(this));
    }
    EventHandler::Unsubscribe(&GetSceneObject(), CharacterEvents::OnCharacterSkinChanged,
                              SkinAction::Bind<&LocalLookSource::OnCharacterSkinChanged>(this));
}

engine::SceneObject& LocalLookSource::SceneObject() const { return GetSceneObject(); }

engine::Transform* LocalLookSource::LookTransform() const
{
    engine::SceneObject* look = m_LookTransform.Get();
    return look != nullptr ? &look->GetTransform() : nullptr;
}

const engine::Transform& LocalLookSource::LookFrom() const
{
    // Before the first skin, or with the look object gone, this object's own transform stands in,
    // so callers get a reference in either case.
    const engine::Transform* look = LookTransform();
    return look != nullptr ? *look : GetTransform();
}

engine::Vector3 LocalLookSource::GetLookPosition() const { return LookFrom().Position(); }

engine::Vector3 LocalLookSource::GetLookDirection() const { return LookFrom().Forward(); }

void LocalLookSource::OnCharacterSkinChanged(CharacterSkin* skin)
{
    // A look transform already held is kept, so later skin changes go straight to the event below.
    if (!m_LookTransform) {
        const engine::AnimationController* animator =
            skin != nullptr ? skin->GetSceneObject().GetComponentInChildren<engine::AnimationController>() : nullptr;
        if (animator != nullptr && animator->IsHuman()) {
            if (engine::Transform* head = animator->GetBoneTransform(engine::HumanBone::Head)) {
                m_LookTransform = &head->GetSceneObject();
            }
        }
        // Reached with a null skin, no animator, a skeleton that is not humanoid or a missing head
        // bone. It comes before the event so that listeners can already read the look transform.
        if (!m_LookTransform) {
            m_LookTransform = &GetSceneObject();
        }
    }
    // Raised with this class as the payload type: listeners of an ILookSource do not hear it.
    EventHandler::Execute<LocalLookSource*>(&GetSceneObject(), CharacterEvents::OnCharacterAttachLookSource.Value,
                                            this);
}

void LocalLookSource::OnSpawned()
{
    if (m_NetworkCharacter != nullptr && m_NetworkCharacter->IsOwner()) {
        Destroy(this);
    }
}

} // namespace chase
