/*
 * Builds a humanoid skin in a test runtime, drives its AnimationController through the parameters
 * IsMoving, Forward, Horizontal, AbilityChange and AbilityIndex, and measures where the bones end
 * up. Parameters are set first and take effect as frames run, so every check follows a RunFrame or
 * RunFrames call. Foot heights are taken in the skin's own space and hip heights in world space.
 * Where a whole motion matters, a FootProbe or EventRecorder is added to the skin and read after
 * the frames have run. The durations in the tests count 60 frames to the second.
 */
#include "engine/animation/AnimationController.h"
#include "engine/animation/AnimationEventReceiver.h"
#include "engine/animation/HumanoidSkinBuilder.h"
#include "engine/core/SceneObject.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::AnimationController;
using engine::HumanBone;
using engine::HumanoidSkinBuilder;
using engine::HumanoidSkinSettings;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Height of the foot bone above the ground when planted; the expected foot heights below are
// offsets from it.
constexpr float RestAnkleHeight = 0.08f; // HumanoidSkinSettings::FootHeight
// 0.08 + 0.88 + 0.09 = 1.05. The controller's standing pose is 0.015 lower, so the tests subtract
// that before any further drop.
constexpr float RestHipsHeight = 1.05f;  // ankle + legs 0.88 + half the pelvis 0.09

// Keeps a copy of each event name in order of arrival. It must be on the skin before the frames
// that raise the event, since it sees nothing from earlier ones.
class EventRecorder final : public engine::Component, public engine::AnimationEventReceiver {
public:
    std::vector<std::string> Names;
    void OnAnimationEvent(std::string_view name) override { Names.emplace_back(name); }
};

// Samples the feet's heights in the skin's space once per physics step, as footstep detection does.
class FootProbe final : public engine::Component {
public:
    // The controller is held by reference, so it has to outlive the probe; here both belong to the
    // same skin.
    explicit FootProbe(AnimationController& controller) : m_Controller(controller) {}
    // Index 0 is the left foot and 1 the right. Both get one sample per step, so equal positions
    // in the two lists belong to the same moment.
    std::vector<float> Heights[2];

protected:
    void OnStep() override
    {
        const Transform& skin = m_Controller.GetTransform();
        // The bone pointer is used unchecked: the probe needs a skin that has both feet.
        Heights[0].push_back(skin.InverseTransformPoint(m_Controller.GetBoneTransform(HumanBone::LeftFoot)->Position()).y);
        Heights[1].push_back(skin.InverseTransformPoint(m_Controller.GetBoneTransform(HumanBone::RightFoot)->Position()).y);
    }

private:
    AnimationController& m_Controller;
};

class LocomotionCycleTest : public chase::testing::RuntimeTest {
protected:
    // m_Controller is initialised from m_Skin, so m_Skin must stay declared before it. The skin
    // must also carry an AnimationController, as the pointer is dereferenced at once.
    LocomotionCycleTest()
        : m_Skin(HumanoidSkinBuilder::Build(HumanoidSkinSettings{}, "Skin")),
          m_Controller(*m_Skin->GetComponent<AnimationController>())
    {
    }

    void Walk(float forward, float horizontal = 0.0f)
    {
        m_Controller.SetBool("IsMoving", true);
        m_Controller.SetFloat("Forward", forward);
        m_Controller.SetFloat("Horizontal", horizontal);
    }

    // Horizontal keeps its last value, which is zero after a Walk call that left the second
    // argument out.
    void Stop()
    {
        m_Controller.SetBool("IsMoving", false);
        m_Controller.SetFloat("Forward", 0.0f);
    }

    // The trigger and the index must both be set before the next frame, which reads them together
    // as one change. The tests use 1 for the jump, 3 for the crouch and -1 to end an ability.
    void StartAbility(int index)
    {
        m_Controller.SetTrigger("AbilityChange");
        m_Controller.SetInteger("AbilityIndex", index);
    }

    Vector3 FootInSkin(HumanBone foot) const
    {
        return m_Skin->GetTransform().InverseTransformPoint(m_Controller.GetBoneTransform(foot)->Position());
    }

    SceneObject* m_Skin;
    AnimationController& m_Controller;
};

TEST_F(LocomotionCycleTest, StandingStillKeepsTheFeetPlantedWhereTheyRest)
{
    // One frame lets the controller pose the skin before the reference positions are taken.
    m_Runtime.RunFrame();
    const Vector3 left = FootInSkin(HumanBone::LeftFoot);
    const Vector3 right = FootInSkin(HumanBone::RightFoot);
    EXPECT_NEAR(left.x, -0.09f, 1e-4f);
    EXPECT_NEAR(left.y, RestAnkleHeight, 1e-4f);
    EXPECT_NEAR(left.z, 0.0f, 1e-4f);
    EXPECT_NEAR(right.x, 0.09f, 1e-4f);

    m_Runtime.RunFrames(60);
    // Compared with no tolerance, so a pose that drifts over the second of standing fails.
    EXPECT_EQ(FootInSkin(HumanBone::LeftFoot), left);
    EXPECT_EQ(FootInSkin(HumanBone::RightFoot), right);
    // World height, so 1.05 - 0.015 = 1.035 holds for a skin standing at height 0.
    EXPECT_NEAR(m_Controller.GetBoneTransform(HumanBone::Hips)->Position().y, RestHipsHeight - 0.015f, 1e-5f)
        << "soft knees";
}

TEST_F(LocomotionCycleTest, WalkingFeetRiseAndFallInTurnAndArePlantedInBetween)
{
    Walk(1.0f);
    m_Runtime.RunFrames(30); // the cycle fades in over 0.2 s
    // Added after the fade, half a second in; earlier samples would include steps that have not
    // reached full height.
    auto* probe = m_Skin->AddComponent<FootProbe>(m_Controller);
    m_Runtime.RunFrames(180); // 3 s, 3.3 cycles at 1.1 per second

    for (int foot = 0; foot < 2; ++foot) {
        const auto [low, high] = std::minmax_element(probe->Heights[foot].begin(), probe->Heights[foot].end());
        EXPECT_NEAR(*low, RestAnkleHeight, 1e-4f) << "planted on the ground during stance";
        // The tolerance is wider than for the planted foot because a step may fall just beside the
        // peak: 0.08 + 0.12 = 0.20 is reached to within 3 mm.
        EXPECT_NEAR(*high, RestAnkleHeight + 0.12f, 3e-3f) << "the step height at mid-swing";
    }
    // A foot is in the air for 45% of the cycle, so the two are never up together, and they
    // take turns: the order in which they leave the ground alternates.
    std::vector<int> liftOrder;
    // Both start as down, so a foot already in the air at the first sample counts as a lift there.
    bool up[2] = {false, false};
    for (std::size_t i = 0; i < probe->Heights[0].size(); ++i) {
        // The 5 mm margin keeps a planted foot from counting as lifted through rounding: up means
        // above 0.085.
        const bool leftUp = probe->Heights[0][i] > RestAnkleHeight + 0.005f;
        const bool rightUp = probe->Heights[1][i] > RestAnkleHeight + 0.005f;
        EXPECT_FALSE(leftUp && rightUp) << "step " << i;
        for (int foot = 0; foot < 2; ++foot) {
            const bool nowUp = foot == 0 ? leftUp : rightUp;
            // Records the change from down to up, not every sample in the air, so one swing adds
            // one entry.
            if (nowUp && !up[foot]) {
                liftOrder.push_back(foot);
            }
            up[foot] = nowUp;
        }
    }
    // At least three lifts per foot fit into 3.3 cycles. The check also keeps the loop below from
    // passing on an empty list.
    ASSERT_GE(liftOrder.size(), 6u);
    for (std::size_t i = 1; i < liftOrder.size(); ++i) {
        EXPECT_NE(liftOrder[i], liftOrder[i - 1]);
    }
}

// One speed and stance for the descent test. Name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct DescentCase {
    const char* Name;
    float Forward;
    int AbilityIndex;
};

class FootDescentTest : public LocomotionCycleTest, public ::testing::WithParamInterface<DescentCase> {};

// Footsteps are heard once a foot has come down for more than 8 physics steps; every fall of a
// foot must be that long, from a crouching walk to a run.
TEST_P(FootDescentTest, EveryFootFallLastsMoreThanEightPhysicsSteps)
{
    StartAbility(GetParam().AbilityIndex);
    Walk(GetParam().Forward);
    m_Runtime.RunFrames(30);
    auto* probe = m_Skin->AddComponent<FootProbe>(m_Controller);
    m_Runtime.RunFrames(300);

    // Splits the samples into runs of falling heights. With 0.10, 0.12, 0.11, 0.10, 0.10 the rise
    // clears partial, two falls make run 2, and the level sample ends it and stores 2, which would
    // fail the check for more than 8.
    for (int foot = 0; foot < 2; ++foot) {
        const std::vector<float>& heights = probe->Heights[foot];
        std::vector<int> runs;
        int run = 0;
        bool partial = true; // a fall already under way when sampling began is not counted
        for (std::size_t i = 1; i < heights.size(); ++i) {
            // A fall must exceed 1e-5, so rounding in a planted foot's height does not start or
            // lengthen a run.
            if (heights[i] < heights[i - 1] - 1e-5f) {
                ++run;
                continue;
            }
            // A run is stored when it ends, so a fall still going on at the last sample is left
            // out, like one cut off at the start.
            if (run > 0 && !partial) {
                runs.push_back(run);
            }
            run = 0;
            partial = false;
        }
        // Without enough complete falls the length check would prove nothing.
        ASSERT_GE(runs.size(), 3u) << "foot " << foot;
        for (int length : runs) {
            EXPECT_GT(length, 8) << "foot " << foot;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, FootDescentTest,
                         ::testing::Values(DescentCase{"CrouchWalk", 0.5f, 3}, DescentCase{"Walk", 1.0f, 0},
                                           DescentCase{"Run", 3.0f, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LocomotionCycleTest, FeetComeToRestAfterStopping)
{
    Walk(1.0f);
    m_Runtime.RunFrames(50);
    Stop();
    // 15 frames are 0.25 s, just past the fade; the pose taken here must then hold for another
    // half second.
    m_Runtime.RunFrames(15); // fades out in 0.2 s
    const Vector3 left = FootInSkin(HumanBone::LeftFoot);
    m_Runtime.RunFrames(30);
    EXPECT_EQ(FootInSkin(HumanBone::LeftFoot), left);
    EXPECT_NEAR(left.y, RestAnkleHeight, 1e-4f);
    // Exactly zero, not merely small: a remainder would keep the cycle moving the feet.
    EXPECT_EQ(m_Controller.Locomotion().MoveWeight(), 0.0f);
}

TEST_F(LocomotionCycleTest, JumpRaisesItsTakeOffEventOncePerJump)
{
    auto* recorder = m_Skin->AddComponent<EventRecorder>();
    // The frame that enters the jump counts as time 0, so the eighth frame is at 7 / 60 = 0.117 s,
    // short of 0.12, and the ninth at 0.133 s, past it.
    StartAbility(1);
    // Entered in the first frame; the take-off comes 0.12 s later, in the ninth (8 / 60 s).
    m_Runtime.RunFrames(8);
    EXPECT_THAT(recorder->Names, IsEmpty());
    m_Runtime.RunFrame();
    EXPECT_THAT(recorder->Names, ElementsAre("OnAnimatorJump"));
    m_Runtime.RunFrames(60);
    EXPECT_EQ(recorder->Names.size(), 1u) << "once while the jump lasts";

    StartAbility(-1);
    // One frame with -1 ends the first jump, so the second start is a new jump with its timing
    // from zero.
    m_Runtime.RunFrame();
    StartAbility(1);
    m_Runtime.RunFrames(9);
    EXPECT_EQ(recorder->Names.size(), 2u) << "the next jump has its own take-off";
}

TEST_F(LocomotionCycleTest, JumpCrouchesBeforeTakeOffAndTucksTheFeetAfterwards)
{
    StartAbility(1);
    m_Runtime.RunFrames(8);
    // Below 1.05 - 0.015 - 0.05 = 0.985: at least 5 cm under the standing pose, one frame before
    // the take-off event.
    EXPECT_LT(m_Controller.GetBoneTransform(HumanBone::Hips)->Position().y, RestHipsHeight - 0.015f - 0.05f);
    EXPECT_NEAR(FootInSkin(HumanBone::LeftFoot).y, RestAnkleHeight, 1e-4f) << "still on the ground";
    m_Runtime.RunFrames(30);
    // Measured in the skin's space, so the 0.25 m is the feet drawn up towards the body, not the
    // skin gaining height.
    EXPECT_NEAR(FootInSkin(HumanBone::LeftFoot).y, RestAnkleHeight + 0.25f, 1e-3f);
    EXPECT_EQ(m_Controller.Locomotion().State(), engine::LocomotionCycle::PoseState::Jump);
}

TEST_F(LocomotionCycleTest, CrouchLowersTheHipsWithTheFeetOnTheGround)
{
    StartAbility(3);
    m_Runtime.RunFrames(60);
    EXPECT_NEAR(m_Controller.GetBoneTransform(HumanBone::Hips)->Position().y, RestHipsHeight - 0.015f - 0.35f, 1e-4f);
    EXPECT_NEAR(FootInSkin(HumanBone::LeftFoot).y, RestAnkleHeight, 1e-4f);
    EXPECT_NEAR(FootInSkin(HumanBone::RightFoot).y, RestAnkleHeight, 1e-4f);
    // Hip joint at 0.685 - 0.09, ankle at 0.08: 0.515 m apart with 0.44 m thigh and shin, so the
    // knee sits 0.44 * sin(acos(0.2575 / 0.44)) = 0.3568 m ahead of the pair.
    EXPECT_NEAR(m_Controller.GetBoneTransform(HumanBone::LeftLowerLeg)->Position().z, 0.3568f, 1e-3f);

    // Ending the ability must bring back the standing height, not leave the hips at 0.685.
    StartAbility(-1);
    m_Runtime.RunFrames(60);
    EXPECT_NEAR(m_Controller.GetBoneTransform(HumanBone::Hips)->Position().y, RestHipsHeight - 0.015f, 1e-4f);
}

TEST_F(LocomotionCycleTest, DisabledControllerLeavesTheBonesAlone)
{
    Walk(1.0f);
    m_Runtime.RunFrames(30);
    // Disabled in mid-walk, when another update would bend the knee differently; a standing skin
    // would not show the difference.
    m_Controller.SetEnabled(false);
    const engine::Quaternion knee = m_Controller.GetBoneTransform(HumanBone::LeftLowerLeg)->LocalRotation();
    m_Runtime.RunFrames(10);
    EXPECT_EQ(m_Controller.GetBoneTransform(HumanBone::LeftLowerLeg)->LocalRotation(), knee);
}

// Bones that keep their rest pose while walking (hips' turn, neck, hands) are written only when
// they do not hold it already: after a ragdoll moved them, the next update still puts every bone
// exactly where a skin that was never moved has it.
TEST_F(LocomotionCycleTest, BonesMovedWhileDisabledArePosedAgainWhenEnabled)
{
    SceneObject* twin = HumanoidSkinBuilder::Build(HumanoidSkinSettings{}, "Twin");
    auto& twinController = *twin->GetComponent<AnimationController>();
    // Same parameters and the same number of frames keep both skins at the same point of the
    // cycle, so the twin shows what the moved skin should look like.
    for (AnimationController* controller : {&m_Controller, &twinController}) {
        controller->SetBool("IsMoving", true);
        controller->SetFloat("Forward", 1.0f);
    }
    m_Runtime.RunFrames(30);
    m_Controller.SetEnabled(false);
    // The twin is paused too; otherwise its cycle would run on and the comparison would no longer
    // hold.
    twinController.SetEnabled(false);
    for (int i = 0; i < engine::HumanBoneCount; ++i) {
        // A role without a bone gives null and is skipped.
        if (Transform* bone = m_Controller.GetBoneTransform(static_cast<HumanBone>(i))) {
            bone->SetLocalPosition(bone->LocalPosition() + Vector3{0.1f, -0.2f, 0.05f});
            // The turn depends on the index, so bones do not all get the same wrong rotation.
            bone->SetLocalRotation(engine::Quaternion::Euler(30.0f, 10.0f * static_cast<float>(i), -20.0f));
        }
    }
    m_Controller.SetEnabled(true);
    twinController.SetEnabled(true);
    // A single frame: the pose has to be restored at once, not over several updates.
    m_Runtime.RunFrames(1);
    for (int i = 0; i < engine::HumanBoneCount; ++i) {
        const auto role = static_cast<HumanBone>(i);
        const Transform* bone = m_Controller.GetBoneTransform(role);
        const Transform* twinBone = twinController.GetBoneTransform(role);
        // Both skins must lack the same roles; after this, checking one pointer covers both.
        ASSERT_EQ(bone == nullptr, twinBone == nullptr);
        if (bone != nullptr) {
            EXPECT_EQ(bone->LocalPosition(), twinBone->LocalPosition()) << engine::HumanBoneName(role);
            EXPECT_EQ(bone->LocalRotation(), twinBone->LocalRotation()) << engine::HumanBoneName(role);
        }
    }
}

} // namespace
