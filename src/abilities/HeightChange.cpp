/*
 * Lowers the character's collider and slows its motor input for as long as the ability runs. Start
 * and stop each send the same height event on the character's scene object with opposite signs,
 * while the slowdown is applied anew in each update to the input the motor holds at that moment.
 */
#include "src/abilities/HeightChange.h"

#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/FieldList.h"

namespace chase {

void HeightChange::Describe(engine::FieldList<HeightChange>& fields)
{
    fields.Inherit<Ability>();
    fields.Add("m_CapsuleColliderHeightAdjustment", &HeightChange::m_CapsuleColliderHeightAdjustment);
    fields.Add("m_SpeedChangeMultiplier", &HeightChange::m_SpeedChangeMultiplier);
}

bool HeightChange::CanStartAbility() { return Ability::CanStartAbility(); }

void HeightChange::OnAbilityStarted()
{
    Ability::OnAbilityStarted();
    // The stop reads this field again, so its value has to stay unchanged while active: -0.4 now
    // and +0.4 later add up to 0.
    EventHandler::Execute(m_SceneObject, CharacterEvents::OnHeightChangeAdjustHeight,
                          m_CapsuleColliderHeightAdjustment);
}

void HeightChange::OnAbilityStopped()
{
    Ability::OnAbilityStopped();
    // The opposite of the start, so every start and stop pair leaves the collider as it was.
    EventHandler::Execute(m_SceneObject, CharacterEvents::OnHeightChangeAdjustHeight,
                          -m_CapsuleColliderHeightAdjustment);
}

void HeightChange::UpdateAbility()
{
    Ability::UpdateAbility();
    // With the default 0.5, an input of (0, 0, 1) becomes (0, 0, 0.5).
    m_CharacterLocomotion->SetInputVector(m_CharacterLocomotion->InputVector() * m_SpeedChangeMultiplier);
}

} // namespace chase
