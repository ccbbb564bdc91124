#pragma once

#include "src/abilities/Ability.h"

namespace chase {

// A crouch: announces a lower collider on start ("OnHeightChangeAdjustHeight", heard by the
// capsule positioner) and the opposite change on stop, and slows the motor input while active.
class HeightChange : public Ability {
public:
    static void Describe(engine::FieldList<HeightChange>& fields);

    HeightChange() = default;

    bool CanStartAbility() override;
    // Scales the motor's input vector by m_SpeedChangeMultiplier.
    void UpdateAbility() override;
    void OnAbilityStarted() override;
    void OnAbilityStopped() override;

private:
    // Change of the collider height announced on start (m; negative lowers).
    float m_CapsuleColliderHeightAdjustment = -0.4f;
    // Factor on the motor input while active.
    float m_SpeedChangeMultiplier = 0.5f;
};

} // namespace chase
