#include "src/abilities/Fall.h"

#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/game/LayerManager.h"
#include "src/game/PhysicsUtils.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/FieldList.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"

namespace chase {

namespace {

using GroundedAction = engine::Callback<void(bool)>;

} // namespace

void Fall::Describe(engine::FieldList<Fall>& fields)
{
    fields.Inherit<Ability>();
    fields.Add("m_MinFallHeight", &Fall::m_MinFallHeight);
}

bool Fall::CanStartAbility()
{
    if (!Ability::CanStartAbility() || m_CharacterLocomotion->IsGrounded()) {
        return false;
    }
    if (m_MinFallHeight == 0.0f) {
        return true;
    }
    // Straight down from the character's origin (its feet) over m_MinFallHeight. A ray does not
    // see a surface it starts on, which is where the feet of a standing character are, so the ray
    // starts one skin width higher, inside the character's own capsule (passed over), and is
    // that much longer. The engine's query is used rather than the network physics facade because
    // the facade cannot leave triggers out.
    const engine::Vector3 up = m_Transform->Up();
    engine::RaycastHit hit;
    const bool groundNear = engine::Physics::Raycast(
        m_Transform->Position() + up * PhysicsUtils::SkinWidth, -up, hit, m_MinFallHeight + PhysicsUtils::SkinWidth,
        static_cast<std::uint32_t>(LayerManager::SolidObjectLayers()), engine::QueryTriggerInteraction::Ignore,
        m_CharacterLocomotion->PhysicsBody());
    return !groundNear;
}

bool Fall::CanStopAbility() { return m_CharacterLocomotion->IsGrounded(); }

void Fall::OnAbilityStarted()
{
    Ability::OnAbilityStarted();
    EventHandler::Subscribe(m_SceneObject, CharacterEvents::OnCharacterIsGroundedChanged,
                            GroundedAction::Bind<&Fall::OnGrounded>(this));
}

void Fall::OnGrounded(bool isGrounded)
{
    if (isGrounded) {
        StopAbility();
    }
}

void Fall::Land() { StopAbility(); }

void Fall::OnAbilityStopped()
{
    Ability::OnAbilityStopped();
    EventHandler::Unsubscribe(m_SceneObject, CharacterEvents::OnCharacterIsGroundedChanged,
                              GroundedAction::Bind<&Fall::OnGrounded>(this));
}

void Fall::OnDeinitialize()
{
    Ability::OnDeinitialize();
    if (IsActive()) {
        EventHandler::Unsubscribe(m_SceneObject, CharacterEvents::OnCharacterIsGroundedChanged,
                                  GroundedAction::Bind<&Fall::OnGrounded>(this));
    }
}

} // namespace chase
