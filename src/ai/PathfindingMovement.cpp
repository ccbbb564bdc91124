/*
 * Passes a derived class's input and heading to the motor, both gated by CanSteer. Input and
 * rotation are separate steps, each running the base ability's part first.
 */
#include "src/ai/PathfindingMovement.h"

#include "src/locomotion/CharacterLocomotion.h"

#include "engine/assets/FieldList.h"

namespace chase {

void PathfindingMovement::Describe(engine::FieldList<PathfindingMovement>& fields)
{
    fields.Inherit<Ability>();
    fields.Add("m_AllowMovementInAir", &PathfindingMovement::m_AllowMovementInAir);
}

void PathfindingMovement::SetDestinationRotation(const engine::Quaternion& /*rotation*/) {}

bool PathfindingMovement::CanSteer() const
{
    return m_AllowMovementInAir || m_CharacterLocomotion->IsGrounded();
}

void PathfindingMovement::UpdateAbility()
{
    // InputVector is read right here, so a derived override must work out its input before calling
    // this one.
    Ability::UpdateAbility();
    m_CharacterLocomotion->SetInputVector(CanSteer() ? InputVector() : engine::Vector2::Zero());
}

void PathfindingMovement::UpdateRotation()
{
    Ability::UpdateRotation();
    m_CharacterLocomotion->SetYaw(CanSteer() ? DeltaRotation().y : 0.0f);
}

} // namespace chase
