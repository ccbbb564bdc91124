/*
 * Binds a movement type to its motor and caches the motor's scene object; without a motor both
 * pointers are null.
 */
#include "src/locomotion/MovementType.h"

#include "src/locomotion/CharacterLocomotion.h"


namespace chase::Controller::Character::MovementTypes {

void MovementType::Initialize(CharacterLocomotion* characterLocomotion)
{
    m_CharacterLocomotion = characterLocomotion;
    m_SceneObject = characterLocomotion != nullptr ? &characterLocomotion->GetSceneObject() : nullptr;
}

} // namespace chase::Controller::Character::MovementTypes
