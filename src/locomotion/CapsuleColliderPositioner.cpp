/*
 * Keeps the capsule in step with height changes announced as an event on the motor's object.
 * OnCreate finds the capsule and the motor and subscribes with that object as the scope; OnDestroy
 * undoes this through the kept m_EventScope. Each event carries a difference, not a height, so
 * amounts add up and an equal opposite amount restores the capsule.
 */
#include "src/locomotion/CapsuleColliderPositioner.h"

#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CapsuleCollider.h"

namespace chase {

namespace {
using engine::Callback;
} // namespace

void CapsuleColliderPositioner::OnCreate()
{
    m_CapsuleCollider = GetComponent<engine::CapsuleCollider>();
    m_CharacterLocomotion = GetSceneObject().GetComponentInParent<CharacterLocomotion>();
    if (m_CapsuleCollider == nullptr || m_CharacterLocomotion == nullptr) {
        engine::Log::Error("CapsuleColliderPositioner on '{}': needs a CapsuleCollider on its object and a "
                           "CharacterLocomotion on it or a parent",
                           GetSceneObject().Name());
    }
    if (m_CharacterLocomotion != nullptr) {
        m_EventScope = &m_CharacterLocomotion->GetSceneObject();
        EventHandler::Subscribe(
            m_EventScope, CharacterEvents::OnHeightChangeAdjustHeight,
            Callback<void(float)>::Bind<&CapsuleColliderPositioner::AdjustCapsuleColliderHeight>(this));
    }
}

void CapsuleColliderPositioner::OnDestroy()
{
    if (m_EventScope != nullptr) {
        EventHandler::Unsubscribe(
            m_EventScope, CharacterEvents::OnHeightChangeAdjustHeight,
            Callback<void(float)>::Bind<&CapsuleColliderPositioner::AdjustCapsuleColliderHeight>(this));
    }
}

void CapsuleColliderPositioner::AdjustCapsuleColliderHeight(float amount)
{
    // Needed because the subscription depends on the motor alone, so an event can arrive without a
    // capsule.
    if (m_CapsuleCollider == nullptr) {
        return;
    }
    engine::Vector3 center = m_CapsuleCollider->Center();
    // Height 2 with centre 1 spans 0 to 2; an amount of -0.8 gives centre 0.6 and height 1.2,
    // which spans 0 to 1.2.
    center.y += amount * 0.5f;
    m_CapsuleCollider->SetCenter(center);
    m_CapsuleCollider->SetHeight(m_CapsuleCollider->Height() + amount);
}

} // namespace chase
