/*
 * Passes values on to the current skin's animation controller, which Rebuild looks up and keeps in
 * a weak handle. Parameter reads and writes go through HumanAnimator, so callers need no check for
 * a missing, destroyed or non-humanoid controller. The ability index is the one write with a
 * memory: m_AbilityIndex holds the last index sent, and a new one also raises the change trigger.
 */
#include "src/locomotion/AnimatorMonitor.h"

#include "engine/core/SceneObject.h"

namespace chase {

// Resolved afresh on each call, since a skin change can replace or destroy the controller; the
// pointer is not for keeping.
engine::AnimationController* AnimatorMonitor::HumanAnimator() const
{
    engine::AnimationController* animator = m_Animator.Get();
    return animator != nullptr && animator->IsHuman() ? animator : nullptr;
}

bool AnimatorMonitor::IsHuman() const { return HumanAnimator() != nullptr; }

void AnimatorMonitor::Rebuild()
{
    m_Animator = GetSceneObject().GetComponentInChildren<engine::AnimationController>();
    if (engine::AnimationController* animator = m_Animator.Get()) {
        // Rebinding comes first, so that SnapAnimator's trigger writes land on the controller as
        // bound to the new skeleton.
        animator->Rebind();
    }
    SnapAnimator();
}

void AnimatorMonitor::SnapAnimator()
{
    if (engine::AnimationController* animator = HumanAnimator()) {
        animator->SetTrigger(AbilityChangeHash);
    }
    SetAbilityChangeParameter(false);
}

bool AnimatorMonitor::SetAbilityChangeParameter(bool value)
{
    engine::AnimationController* animator = HumanAnimator();
    if (animator == nullptr || animator->GetBool(AbilityChangeHash) == value) {
        return false;
    }
    if (value) {
        animator->SetTrigger(AbilityChangeHash);
    } else {
        animator->ResetTrigger(AbilityChangeHash);
    }
    return true;
}

void AnimatorMonitor::SetHorizontalMovementParameter(float value)
{
    if (engine::AnimationController* animator = HumanAnimator()) {
        animator->SetFloat(HorizontalMovementHash, value);
    }
}

void AnimatorMonitor::SetForwardMovementParameter(float value)
{
    if (engine::AnimationController* animator = HumanAnimator()) {
        // This id is the hash of "Forward", whatever the member's name suggests.
        animator->SetFloat(VerticallMovementHash, value);
    }
}

void AnimatorMonitor::SetIsMovingParameter(bool value)
{
    if (engine::AnimationController* animator = HumanAnimator()) {
        animator->SetBool(IsMovingHash, value);
    }
}

void AnimatorMonitor::SetIsDeadParameter(bool value)
{
    if (engine::AnimationController* animator = HumanAnimator()) {
        animator->SetBool(IsDeadHash, value);
    }
}

void AnimatorMonitor::SetAbilityIndexParameter(int value)
{
    engine::AnimationController* animator = HumanAnimator();
    // The controller is checked before the index is stored, so an index asked for without a
    // humanoid skin is not taken as sent and can be asked for again. As m_AbilityIndex starts at
    // 0, a first call with 0 writes nothing.
    if (animator == nullptr || value == m_AbilityIndex) {
        return;
    }
    m_AbilityIndex = value;
    SetAbilityChangeParameter(true);
    animator->SetInteger(AbilityIndexHash, value);
}

int AnimatorMonitor::GetAbilityIndexParameter() const
{
    const engine::AnimationController* animator = HumanAnimator();
    return animator != nullptr ? animator->GetInteger(AbilityIndexHash) : -1;
}

void AnimatorMonitor::SetAbilityIntDataParameter(int data)
{
    if (engine::AnimationController* animator = HumanAnimator()) {
        animator->SetInteger(AbilityIntDataHash, data);
    }
}

int AnimatorMonitor::GetAbilityIntDataParameter() const
{
    const engine::AnimationController* animator = HumanAnimator();
    return animator != nullptr ? animator->GetInteger(AbilityIntDataHash) : -1;
}

void AnimatorMonitor::EnableOrDisable(bool isEnable)
{
    if (engine::AnimationController* animator = m_Animator.Get()) {
        animator->SetEnabled(isEnable);
    }
}

} // namespace chase
