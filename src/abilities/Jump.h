#pragma once

#include "src/abilities/Ability.h"
#include "src/core/ScheduledEvent.h"

namespace chase {

// Pushes the character upwards with one impulse into the motor's external force. A humanoid
// character takes off when its jump animation raises "OnAnimatorJump"; any other at once. Ends on
// landing (forced), or when two physics steps after the impulse the motor is still grounded and
// not rising (a jump that never left the ground). While active, Fall cannot start.
class Jump : public Ability {
public:
    static void Describe(engine::FieldList<Jump>& fields);

    Jump() = default;

    // Only while active and once per jump: impulse = up x m_JumpForce x body mass, added to the
    // motor's external force; schedules EnsureAirborne two motor steps later. Also the listener
    // of "OnAnimatorJump".
    void ApplyJumpForce();
    // Listener of "OnCharacterIsGroundedChanged": landing stops the jump (forced).
    void OnGroundedChanged(bool isGrounded);
    // Still grounded after the impulse: an unforced stop, which CanStopAbility decides.
    void EnsureAirborne();

    // Upward impulse per kilogram of body mass (m/s).
    float JumpForce() const { return m_JumpForce; }

    bool CanStartAbility() override;
    // Only once airborne (m_Jumping) and no longer rising (vertical velocity <= 0.01 m/s).
    bool CanStopAbility() override;
    bool ShouldBlockAbilityStart(Ability* startingAbility) override;
    // Another ability that takes the animator (a crouch) before the take-off frame: the jump
    // animation will not reach that frame now, so the impulse is applied at once.
    void OnAbilityActive(Ability* ability, bool isActive) override;
    void UpdatePosition() override;
    void OnAbilityStarted() override;
    void OnAbilityStopped() override;
    void OnInitialize() override;
    void OnDeinitialize() override;

private:
    // Upward impulse per kilogram of body mass (m/s).
    float m_JumpForce = 4.0f;
    // Set by the first UpdatePosition after the impulse.
    bool m_Jumping = false;
    // The impulse of the current jump has been applied.
    bool m_JumpApplied = false;
    // The pending EnsureAirborne, cancelled if the ability goes away first; none otherwise.
    ScheduledEvent m_EnsureAirborneEvent;
};

} // namespace chase
