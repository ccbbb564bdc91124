// The animation-parameter bridge: silent until it drives a humanoid controller, then fed by the
// motor every step and by the ability index.
#include "LocomotionFixture.h"

#include "src/locomotion/AnimatorMonitor.h"

#include "engine/animation/AnimationController.h"
#include "engine/animation/HumanoidSkinBuilder.h"

namespace {

using chase::AnimatorMonitor;
using chase::CharacterLocomotion;

class AnimatorMonitorTest : public chase::testing::LocomotionTest {
protected:
    // The walker wearing a humanoid skin, its bridge rebuilt as the skin handler does.
    AnimatorMonitor& DressedWalker(CharacterLocomotion& motor)
    {
        engine::HumanoidSkinBuilder::Build({}, "Skin", &motor.GetTransform());
        auto& monitor = *motor.GetComponent<AnimatorMonitor>();
        monitor.Rebuild();
        return monitor;
    }
};

TEST_F(AnimatorMonitorTest, WithoutAHumanoidControllerNothingIsWritten)
{
    CharacterLocomotion& motor = MakeWalker({0.0f, 0.0f, 0.0f});
    auto& monitor = *motor.GetComponent<AnimatorMonitor>();
    // A controller that no rebuild has handed to the bridge yet.
    engine::HumanoidSkinBuilder::Build({}, "Skin", &motor.GetTransform());

    monitor.SetAbilityIndexParameter(2);
    monitor.SetAbilityIntDataParameter(5);
    EXPECT_FALSE(monitor.IsHuman());
    EXPECT_EQ(monitor.GetAbilityIndexParameter(), -1);
    EXPECT_EQ(monitor.GetAbilityIntDataParameter(), -1);
    EXPECT_FALSE(monitor.SetAbilityChangeParameter(true));
}

TEST_F(AnimatorMonitorTest, TheMotorFeedsTheSmoothedInputAndTheMovingFlag)
{
    MakeFloor();
    CharacterLocomotion& motor = MakeWalker({0.0f, 0.0f, 0.0f});
    AnimatorMonitor& monitor = DressedWalker(motor);
    const engine::AnimationController& animator = *monitor.Animator();

    // The direction follows the input by step x 4 per step: 0.08, then 0.08 + 0.92 x 0.08.
    StepMotor(motor, {0.0f, 1.0f}, 0.0f);
    EXPECT_NEAR(animator.GetFloat("Forward"), 0.08f, 1e-6f);
    EXPECT_NEAR(animator.GetFloat("Horizontal"), 0.0f, 1e-6f);
    EXPECT_TRUE(animator.GetBool("IsMoving"));
    StepMotor(motor, {0.0f, 1.0f}, 0.0f);
    EXPECT_NEAR(animator.GetFloat("Forward"), 0.08f + 0.92f * 0.08f, 1e-6f);

    StepMotor(motor, {}, 0.0f);
    EXPECT_FALSE(animator.GetBool("IsMoving"));
}

TEST_F(AnimatorMonitorTest, OnlyANewAbilityIndexIsSentWithTheChangeTrigger)
{
    CharacterLocomotion& motor = MakeWalker({0.0f, 0.0f, 0.0f});
    AnimatorMonitor& monitor = DressedWalker(motor);
    engine::AnimationController& animator = *monitor.Animator();
    EXPECT_FALSE(animator.GetBool("AbilityChange")); // the rebuild's snap leaves it clear

    monitor.SetAbilityIndexParameter(2);
    EXPECT_EQ(monitor.GetAbilityIndexParameter(), 2);
    EXPECT_TRUE(animator.GetBool("AbilityChange"));

    animator.ResetTrigger("AbilityChange");
    monitor.SetAbilityIndexParameter(2);
    EXPECT_FALSE(animator.GetBool("AbilityChange"));
    EXPECT_EQ(monitor.GetAbilityIndexParameter(), 2);
}

} // namespace
