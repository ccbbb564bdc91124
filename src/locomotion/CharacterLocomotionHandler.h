#pragma once

#include "src/locomotion/ICharacterLocomotionHandler.h"

#include "engine/core/Component.h"

namespace chase {

class CharacterAbilities;
class CharacterLocomotion;

// Runs a character's physics step in a fixed order: the stored input into the motor's Move, the
// abilities, then the motor's UpdateLocomotion. Bots use it as it is: their values stay 0 and
// their motor input comes from the path-following ability.
class CharacterLocomotionHandler : public engine::Component, public ICharacterLocomotionHandler {
public:
    float Yaw() const override { return m_Yaw; }
    float Pitch() const override { return m_Pitch; }
    float Horizontal() const override { return m_Horizontal; }
    float Forward() const override { return m_Forward; }
    void SetYaw(float yaw) { m_Yaw = yaw; }
    void SetPitch(float pitch) { m_Pitch = pitch; }
    void SetHorizontal(float horizontal) { m_Horizontal = horizontal; }
    void SetForward(float forward) { m_Forward = forward; }

protected:
    // Takes the motor and the ability manager from the same object.
    void OnCreate() override;
    // Nothing in the base.
    void OnUpdate() override {}
    // Move(Horizontal, Forward, Yaw, fixed step), the abilities, UpdateLocomotion().
    void OnStep() override;
    // The active abilities' post-update, after every per-frame update.
    void OnLateUpdate() override;

    CharacterLocomotion* m_CharacterLocomotion = nullptr;
    // Gathered once the ability framework is part of the character.
    CharacterAbilities* m_CharacterAbilities = nullptr;

private:
    float m_Yaw = 0.0f;
    float m_Pitch = 0.0f;
    float m_Horizontal = 0.0f;
    float m_Forward = 0.0f;
};

} // namespace chase
