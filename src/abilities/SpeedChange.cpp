/*
 * Speeds the character up by multiplying the motor's input vector in each update, so the ability
 * keeps no speed of its own to restore on stop. Ground contact is tested at the start only.
 */
#include "src/abilities/SpeedChange.h"

#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/FieldList.h"

namespace chase {

void SpeedChange::Describe(engine::FieldList<SpeedChange>& fields)
{
    fields.Inherit<Ability>();
    fields.Add("m_SpeedChangeMultiplier", &SpeedChange::m_SpeedChangeMultiplier);
}

bool SpeedChange::CanStartAbility() { return Ability::CanStartAbility() && m_CharacterLocomotion->IsGrounded(); }

void SpeedChange::UpdateAbility()
{
    Ability::UpdateAbility();
    // With the default 3, an input of length 1 becomes length 3.
    m_CharacterLocomotion->SetInputVector(m_CharacterLocomotion->InputVector() * m_SpeedChangeMultiplier);
}

void SpeedChange::OnAbilityStopped() { Ability::OnAbilityStopped(); }

} // namespace chase
