/*
 * Feeds the stored heading and stick values to the motor once per physics step and gives the
 * abilities their turn before the character moves. The motor and the ability manager are looked up
 * once, on creation, and the step runs without abilities but not without a motor.
 */
#include "src/locomotion/CharacterLocomotionHandler.h"

#include "src/abilities/CharacterAbilities.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace chase {

void CharacterLocomotionHandler::OnCreate()
{
    m_CharacterLocomotion = GetComponent<CharacterLocomotion>();
    m_CharacterAbilities = GetComponent<CharacterAbilities>();
    if (m_CharacterLocomotion == nullptr) {
        engine::Log::Error("CharacterLocomotionHandler on '{}': there is no CharacterLocomotion on the object",
                           GetSceneObject().Name());
    }
}

void CharacterLocomotionHandler::OnStep()
{
    if (m_CharacterLocomotion == nullptr) {
        return;
    }
    // Move overwrites the motor's input vector and yaw, so calling it after the abilities would
    // discard what they set.
    m_CharacterLocomotion->Move(m_Horizontal, m_Forward, m_Yaw, engine::Time::FixedDeltaTime());
    // Between the input and the step: the abilities may overwrite the motor's input vector, yaw
    // and speed multiplier or add forces.
    if (m_CharacterAbilities != nullptr) {
        m_CharacterAbilities->UpdateAbilities();
    }
    m_CharacterLocomotion->UpdateLocomotion();
}

void CharacterLocomotionHandler::OnLateUpdate()
{
    // Does not depend on the motor: without one, OnStep skips the abilities, yet their post-update
    // still runs here.
    if (m_CharacterAbilities != nullptr) {
        m_CharacterAbilities->PostUpdateActiveAbilities();
    }
}

} // namespace chase
