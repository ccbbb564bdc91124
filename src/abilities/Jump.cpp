#include "src/abilities/Jump.h"

#include "src/abilities/Fall.h"
#include "src/core/EventHandler.h"
#include "src/core/Scheduler.h"
#include "src/game/AnimatorEvents.h"
#include "src/game/CharacterEvents.h"
#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/FieldList.h"
#include "engine/core/SceneObject.h"

namespace chase {

namespace {

using GroundedAction = engine::Callback<void(bool)>;
using TakeOffAction = engine::Callback<void()>;

// Below this vertical speed (m/s) a jump that has left the ground counts as no longer rising.
constexpr float RisingSpeed = 0.01f;

} // namespace

void Jump::Describe(engine::FieldList<Jump>& fields)
{
    fields.Inherit<Ability>();
    fields.Add("m_JumpForce", &Jump::m_JumpForce);
}

bool Jump::CanStartAbility() { return Ability::CanStartAbility() && m_CharacterLocomotion->IsGrounded(); }

void Jump::OnAbilityStarted()
{
    Ability::OnAbilityStarted();
    m_Jumping = false;
    // A humanoid takes off at the take-off frame of its jump animation ("OnAnimatorJump").
    if (m_AnimatorMonitor != nullptr && m_AnimatorMonitor->IsHuman()) {
        return;
    }
    ApplyJumpForce();
}

void Jump::ApplyJumpForce()
{
    if (!IsActive() || m_JumpApplied) {
        return;
    }
    const engine::PhysicsBody* body = m_CharacterLocomotion->PhysicsBody();
    const float mass = body != nullptr ? body->Mass() : 1.0f;
    const engine::Vector3 impulse = m_CharacterLocomotion->GetTransform().Up() * (m_JumpForce * mass);
    m_CharacterLocomotion->AddForce(impulse, engine::ForceMode::Impulse);
    m_JumpApplied = true;
    // One check per jump is pending at a time; an older one would only judge this jump.
    Scheduler::CancelIfPending(m_EnsureAirborneEvent);
    m_EnsureAirborneEvent = Scheduler::Schedule(2.0f * m_CharacterLocomotion->DeltaTime(),
                                                TakeOffAction::Bind<&Jump::EnsureAirborne>(this));
}

void Jump::UpdatePosition()
{
    Ability::UpdatePosition();
    if (m_JumpApplied) {
        m_Jumping = true;
    }
}

bool Jump::CanStopAbility() { return m_Jumping && m_CharacterLocomotion->Velocity().y <= RisingSpeed; }

void Jump::EnsureAirborne()
{
    m_EnsureAirborneEvent = {};
    if (m_CharacterLocomotion->IsGrounded()) {
        StopAbility();
    }
}

void Jump::OnGroundedChanged(bool isGrounded)
{
    if (IsActive() && isGrounded) {
        StopAbility(false, true);
    }
}

void Jump::OnAbilityActive(Ability* ability, bool isActive)
{
    Ability::OnAbilityActive(ability, isActive);
    // Left waiting, the jump would block every later jump and take off, unasked, when the other
    // ability gives the animator back and the jump animation replays its take-off frame.
    if (isActive && ability != this && IsActive() && !m_JumpApplied && ability->AbilityIndexParameter() != -1) {
        ApplyJumpForce();
    }
}

bool Jump::ShouldBlockAbilityStart(Ability* startingAbility) { return dynamic_cast<Fall*>(startingAbility) != nullptr; }

void Jump::OnAbilityStopped()
{
    Ability::OnAbilityStopped();
    m_Jumping = false;
    m_JumpApplied = false;
}

void Jump::OnInitialize()
{
    Ability::OnInitialize();
    EventHandler::Subscribe(m_SceneObject, CharacterEvents::OnCharacterIsGroundedChanged,
                            GroundedAction::Bind<&Jump::OnGroundedChanged>(this));
    EventHandler::Subscribe(m_SceneObject, AnimatorEvents::OnAnimatorJump,
                            TakeOffAction::Bind<&Jump::ApplyJumpForce>(this));
}

void Jump::OnDeinitialize()
{
    Ability::OnDeinitialize();
    EventHandler::Unsubscribe(m_SceneObject, CharacterEvents::OnCharacterIsGroundedChanged,
                              GroundedAction::Bind<&Jump::OnGroundedChanged>(this));
    EventHandler::Unsubscribe(m_SceneObject, AnimatorEvents::OnAnimatorJump,
                              TakeOffAction::Bind<&Jump::ApplyJumpForce>(this));
    // The scheduler must not call into an ability that is going away.
    Scheduler::CancelIfPending(m_EnsureAirborneEvent);
}

} // namespace chase
