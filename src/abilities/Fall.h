#pragma once

#include "src/abilities/Ability.h"

namespace chase {

// The time the character spends in the air after leaving the ground (not jumping). Starts only
// when the motor is not grounded and nothing solid lies within m_MinFallHeight below the
// character, so steps and slopes do not count; ends when the motor reports ground.
class Fall : public Ability {
public:
    static void Describe(engine::FieldList<Fall>& fields);

    Fall() = default;

    // Listener of "OnCharacterIsGroundedChanged" while active: ground stops the fall.
    void OnGrounded(bool isGrounded);
    void Land();

    bool CanStartAbility() override;
    // The motor is grounded.
    bool CanStopAbility() override;
    void OnAbilityStarted() override;
    void OnAbilityStopped() override;
    // A fall still running when the character goes away leaves no listener behind.
    void OnDeinitialize() override;

private:
    // Free height below the character needed to count as a fall (m); 0 disables the test.
    float m_MinFallHeight = 0.4f;
};

} // namespace chase
