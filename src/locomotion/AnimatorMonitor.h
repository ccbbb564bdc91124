#pragma once

#include "engine/animation/AnimationController.h"
#include "engine/core/Component.h"

#include <cstdint>

namespace chase {

// The only writer of a character's animation parameters: the motor sends its smoothed input and
// moving flag, the abilities their index. Writes reach the animation controller of the current
// skin only while it is humanoid; otherwise they do nothing and the reads give -1. Nothing is
// written before the first Rebuild (the skin handler calls it whenever a skin is put on).
class AnimatorMonitor : public engine::Component {
public:
    // Parameter ids, by the controller's name hashing.
    const std::int32_t HorizontalMovementHash = engine::AnimationController::StringToHash("Horizontal");
    const std::int32_t VerticallMovementHash = engine::AnimationController::StringToHash("Forward");
    const std::int32_t IsMovingHash = engine::AnimationController::StringToHash("IsMoving");
    const std::int32_t IsDeadHash = engine::AnimationController::StringToHash("IsDead");
    const std::int32_t AbilityIndexHash = engine::AnimationController::StringToHash("AbilityIndex");
    const std::int32_t AbilityIntDataHash = engine::AnimationController::StringToHash("AbilityIntData");
    const std::int32_t AbilityChangeHash = engine::AnimationController::StringToHash("AbilityChange");

    // The animation controller of the current skin (empty until the first Rebuild, and once the
    // skin is gone). Read directly for bone positions.
    engine::AnimationController* Animator() const { return m_Animator.Get(); }

    // An animation controller is present and its skeleton is humanoid.
    bool IsHuman() const;
    // Takes the first animation controller on an active object at the character or below,
    // rebinds it to the current skeleton, then SnapAnimator().
    void Rebuild();
    // Sets the "AbilityChange" trigger (humanoid only), then SetAbilityChangeParameter(false).
    void SnapAnimator();
    // Sets (true) or resets (false) the "AbilityChange" trigger; false, and nothing done, when
    // not humanoid or when the trigger already has that state.
    bool SetAbilityChangeParameter(bool value);

    void SetHorizontalMovementParameter(float value);
    void SetForwardMovementParameter(float value);
    void SetIsMovingParameter(bool value);
    void SetIsDeadParameter(bool value);
    // Only a new index is sent: it is remembered, "AbilityChange" is set, then "AbilityIndex"
    // written. The index already sent does nothing at all.
    void SetAbilityIndexParameter(int value);
    int GetAbilityIndexParameter() const;
    void SetAbilityIntDataParameter(int data);
    int GetAbilityIntDataParameter() const;
    // Switches the animation controller itself on or off (whether humanoid or not); the ragdoll
    // turns it off while the body is limp.
    void EnableOrDisable(bool isEnable);

private:
    engine::AnimationController* HumanAnimator() const;

    engine::WeakHandle<engine::AnimationController> m_Animator;
    // The last index sent; survives Rebuild.
    std::int32_t m_AbilityIndex = 0;
};

} // namespace chase
