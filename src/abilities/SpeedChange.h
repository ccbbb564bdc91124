#pragma once

#include "src/abilities/Ability.h"

namespace chase {

// A run: scales the motor input up while active. Starts only on the ground; leaving the ground
// does not stop it.
class SpeedChange : public Ability {
public:
    static void Describe(engine::FieldList<SpeedChange>& fields);

    SpeedChange() = default;

    bool CanStartAbility() override;
    // Scales the motor's input vector by m_SpeedChangeMultiplier.
    void UpdateAbility() override;
    void OnAbilityStopped() override;

private:
    // Factor on the motor input while active.
    float m_SpeedChangeMultiplier = 3.0f;
};

} // namespace chase
