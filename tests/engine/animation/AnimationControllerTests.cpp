/*
 * Checks AnimationController from its parameter table up to the skeleton it poses. The parameter
 * and event tests mostly use a bare controller from MakeController, which has no bones. Tests that
 * need a pose or a full skeleton build one with HumanoidSkinBuilder and step the fixture's
 * m_Runtime, since posing and trigger consumption happen in frames. LogCapture is created before
 * the calls whose errors are counted, so that it hears them.
 */
#include "engine/animation/AnimationController.h"
#include "engine/animation/AnimationEventReceiver.h"
#include "engine/animation/HumanoidSkinBuilder.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::AnimationController;
using engine::AnimationParameterKind;
using engine::HumanBone;
using engine::HumanoidSkinBuilder;
using engine::HumanoidSkinSettings;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::Transform;
using ::testing::ElementsAre;

class AnimationControllerTest : public chase::testing::RuntimeTest {
protected:
    // The scene object holds the component, so the reference is good as long as that object lives.
    // No bones are made under it.
    AnimationController& MakeController()
    {
        return *SceneObject::Create("Skin")->AddComponent<AnimationController>();
    }
};

// The hash is kept as an int, so values above 2^31 - 1 come out negative: 0xE40C292C is 3826002220
// unsigned and -468965076 as an int. The casts make the expected side wrap in the same way.
TEST(AnimationControllerHash, IsFnv1aOfTheName)
{
    // FNV-1a of "a": (2166136261 ^ 0x61) * 16777619 mod 2^32 = 0xE40C292C.
    EXPECT_EQ(AnimationController::StringToHash("a"), static_cast<int>(0xE40C292Cu));
    EXPECT_EQ(AnimationController::StringToHash(""), static_cast<int>(2166136261u));
    EXPECT_NE(AnimationController::StringToHash("Forward"), AnimationController::StringToHash("Horizontal"));
}

TEST_F(AnimationControllerTest, DeclaresTheLocomotionParametersWithZeroDefaults)
{
    AnimationController& controller = MakeController();
    LogCapture log;
    EXPECT_EQ(controller.GetFloat("Horizontal"), 0.0f);
    EXPECT_EQ(controller.GetFloat("Forward"), 0.0f);
    EXPECT_FALSE(controller.GetBool("IsMoving"));
    EXPECT_FALSE(controller.GetBool("IsDead"));
    EXPECT_EQ(controller.GetInteger("AbilityIndex"), 0);
    EXPECT_EQ(controller.GetInteger("AbilityIntData"), 0);
    EXPECT_FALSE(controller.GetBool("AbilityChange"));
    // Two floats, two bools, two integers and the AbilityChange trigger make 7. The zero reads
    // alone prove little, since an undeclared float reads as 0 too; the count shows that the names
    // are really declared. A new built-in parameter changes this number here and in the
    // mistyped-parameter test.
    EXPECT_EQ(controller.ParameterCount(), 7);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(AnimationControllerTest, ValuesRoundTripByHashAndByName)
{
    AnimationController& controller = MakeController();
    // Added next to the built-in parameters, so the round trip covers both a parameter made at run
    // time and declared ones.
    controller.AddParameter("Speed", AnimationParameterKind::Float);
    const int speed = AnimationController::StringToHash("Speed");
    const int index = AnimationController::StringToHash("AbilityIndex");
    const int moving = AnimationController::StringToHash("IsMoving");

    controller.SetFloat(speed, 2.5f);
    controller.SetInteger(index, 5);
    controller.SetBool(moving, true);
    EXPECT_EQ(controller.GetFloat("Speed"), 2.5f);
    EXPECT_EQ(controller.GetInteger("AbilityIndex"), 5);
    EXPECT_TRUE(controller.GetBool("IsMoving"));

    // The other direction: written by name and read by hash. The negative value shows that
    // integers keep their sign.
    controller.SetInteger("AbilityIndex", -1);
    EXPECT_EQ(controller.GetInteger(index), -1);
}

TEST_F(AnimationControllerTest, UnknownOrMistypedParameterIsLoggedOncePerParameterAndIgnored)
{
    AnimationController& controller = MakeController();
    LogCapture log;
    controller.SetFloat("Jump", 1.0f);
    controller.SetFloat("Jump", 2.0f);
    EXPECT_EQ(controller.GetFloat("Jump"), 0.0f);
    controller.SetTrigger(AnimationController::StringToHash("Attack"));
    controller.SetFloat("IsMoving", 1.0f); // a bool used as a float
    controller.SetFloat("IsMoving", 1.0f);

    // One error each for Jump, Attack and IsMoving. The second write and the read of Jump add
    // nothing, nor does the second write of IsMoving, because a parameter is reported once.
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
    EXPECT_EQ(log.Count(LogLevel::Error, "'Jump'"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "'IsMoving' is a bool, not a float"), 1u);
    EXPECT_FALSE(controller.GetBool("IsMoving"));
    // A name holds one kind: Forward is already a float, so adding it as a bool is refused and the
    // count stays at 7.
    EXPECT_FALSE(controller.AddParameter("Forward", AnimationParameterKind::Bool)) << "taken as a float";
    EXPECT_EQ(controller.ParameterCount(), 7);
}

TEST_F(AnimationControllerTest, TriggerStaysSetUntilConsumedOrReset)
{
    AnimationController& controller = MakeController();
    const int change = AnimationController::StringToHash("AbilityChange");
    controller.SetTrigger(change);
    // No frame runs in this test, so nothing but the calls below can clear the trigger.
    EXPECT_TRUE(controller.GetBool(change)) << "a trigger's state reads as a bool";
    controller.ResetTrigger(change);
    EXPECT_FALSE(controller.GetBool(change));

    controller.SetTrigger(change);
    // Consuming reports whether the trigger was set and clears it in the same call, so one
    // SetTrigger is acted on once: true here, false the second time.
    EXPECT_TRUE(controller.ConsumeTrigger(change));
    EXPECT_FALSE(controller.GetBool(change));
    EXPECT_FALSE(controller.ConsumeTrigger(change));
}

TEST_F(AnimationControllerTest, HumanoidSkinConsumesTheAbilityChangeTriggerInItsNextFrame)
{
    SceneObject* skin = HumanoidSkinBuilder::Build(HumanoidSkinSettings{}, "Skin");
    auto& controller = *skin->GetComponent<AnimationController>();
    controller.SetTrigger("AbilityChange");
    // A single frame must be enough. A trigger left set would still read true below.
    m_Runtime.RunFrame();
    EXPECT_FALSE(controller.GetBool("AbilityChange"));
}

TEST_F(AnimationControllerTest, RebindRestoresDefaultsAndRestPose)
{
    SceneObject* skin = HumanoidSkinBuilder::Build(HumanoidSkinSettings{}, "Skin");
    auto& controller = *skin->GetComponent<AnimationController>();
    Transform& knee = *controller.GetBoneTransform(HumanBone::LeftLowerLeg);
    // A copy, not a reference: the knee's rotation changes while the frames run, and the rest
    // value is needed for both comparisons.
    const engine::Quaternion rest = knee.LocalRotation();
    controller.SetBool("IsMoving", true);
    controller.SetFloat("Forward", 1.0f);
    m_Runtime.RunFrames(20);
    // This must hold before Rebind is tried. If the walk had not bent the knee, the rest-pose
    // check below would pass without Rebind doing anything.
    ASSERT_NE(knee.LocalRotation(), rest);

    controller.Rebind();
    EXPECT_FALSE(controller.GetBool("IsMoving"));
    EXPECT_EQ(controller.GetFloat("Forward"), 0.0f);
    // Compared exactly and with no frame in between, so Rebind has to put the stored rotation back
    // at once and not ease towards it. The move weight below must likewise drop straight to 0.
    EXPECT_EQ(knee.LocalRotation(), rest);
    EXPECT_EQ(controller.Locomotion().MoveWeight(), 0.0f);
}

TEST_F(AnimationControllerTest, ProceduralHumanoidHasEveryBoneWhereItsRoleSays)
{
    const HumanoidSkinSettings settings;
    SceneObject* skin = HumanoidSkinBuilder::Build(settings, "Skin");
    auto& controller = *skin->GetComponent<AnimationController>();
    ASSERT_TRUE(controller.IsHuman());
    for (int i = 0; i < engine::HumanBoneCount; ++i) {
        const auto role = static_cast<HumanBone>(i);
        const Transform* bone = controller.GetBoneTransform(role);
        // Fatal on purpose: the next lines dereference the bone, and so do the height checks after
        // the loop.
        ASSERT_NE(bone, nullptr) << engine::HumanBoneName(role);
        EXPECT_EQ(bone->GetSceneObject().Name(), engine::HumanBoneName(role));
        EXPECT_NE(bone->GetSceneObject().GetComponent<engine::BodyPart>(), nullptr);
    }
    auto y = [&](HumanBone bone) { return controller.GetBoneTransform(bone)->Position().y; };
    // Rest pose, legs straight: ankle 0.08, hips 0.08 + 0.88 + 0.09, head on top of the neck.
    EXPECT_NEAR(y(HumanBone::LeftFoot), 0.08f, 1e-5f);
    EXPECT_NEAR(y(HumanBone::Hips), 1.05f, 1e-5f);
    // The sum is 1.70: the hips at 1.05 and then four offsets up to the head. The tolerance
    // absorbs float rounding along the chain of parents.
    EXPECT_NEAR(y(HumanBone::Head), 1.05f + 0.09f + 0.2f + 0.28f + 0.08f, 1e-5f);
    EXPECT_LT(y(HumanBone::Spine), y(HumanBone::Chest));
    EXPECT_LT(y(HumanBone::Chest), y(HumanBone::Neck));
    EXPECT_LT(controller.GetBoneTransform(HumanBone::LeftFoot)->Position().x, 0.0f) << "left is -x";
    EXPECT_GT(controller.GetBoneTransform(HumanBone::RightHand)->Position().x, 0.0f);
}

TEST_F(AnimationControllerTest, ABoneReadsEmptyFromTheMomentItsDestructionIsAskedFor)
{
    SceneObject* skin = HumanoidSkinBuilder::Build(HumanoidSkinSettings{}, "Skin");
    auto& controller = *skin->GetComponent<AnimationController>();
    controller.SetFloat("Forward", 1.0f);
    m_Runtime.RunFrame();

    // Destroy only marks the object and removes it later. The lookup must answer null in between,
    // before a frame has run.
    SceneObject::Destroy(&controller.GetBoneTransform(HumanBone::LeftHand)->GetSceneObject());
    EXPECT_EQ(controller.GetBoneTransform(HumanBone::LeftHand), nullptr) << "a deferred destruction counts at once";
    m_Runtime.RunFrame();
    // Taken before the neck goes, to check that its parent keeps its binding and to have a place
    // for the new neck.
    Transform& chest = *controller.GetBoneTransform(HumanBone::Chest);
    SceneObject::DestroyImmediate(&controller.GetBoneTransform(HumanBone::Neck)->GetSceneObject());
    EXPECT_EQ(controller.GetBoneTransform(HumanBone::Neck), nullptr);
    EXPECT_EQ(controller.GetBoneTransform(HumanBone::Head), nullptr) << "gone with its parent";
    EXPECT_EQ(controller.GetBoneTransform(HumanBone::Chest), &chest);
    m_Runtime.RunFrames(3); // the rest of the skeleton is posed as before

    // A bone that comes back is found by the next bind, with no destruction in between.
    SceneObject* neck = SceneObject::Create("Neck", &chest);
    // A child with the right name is not enough: bones are looked up when the controller binds, so
    // the new neck stays unknown until Rebind.
    EXPECT_EQ(controller.GetBoneTransform(HumanBone::Neck), nullptr);
    controller.Rebind();
    EXPECT_EQ(controller.GetBoneTransform(HumanBone::Neck), &neck->GetTransform());
}

TEST_F(AnimationControllerTest, SkeletonWithoutTheRequiredBonesIsNotHumanoid)
{
    AnimationController& controller = MakeController();
    // Hips alone is found and bound, yet it does not make a humanoid. A caller may therefore get
    // some bones while IsHuman is false and must still test each one for null.
    SceneObject::Create("Hips", &controller.GetTransform());
    controller.Rebind();
    EXPECT_FALSE(controller.IsHuman());
    EXPECT_NE(controller.GetBoneTransform(HumanBone::Hips), nullptr);
    EXPECT_EQ(controller.GetBoneTransform(HumanBone::Head), nullptr);
    m_Runtime.RunFrame(); // does not pose a partial skeleton
}

TEST_F(AnimationControllerTest, BoneHookSeesEveryBoneWithItsPart)
{
    struct Seen {
        std::vector<HumanBone> Roles;
        void OnBone(SceneObject& bone, HumanBone role, const engine::BodyPart& part)
        {
            // Compared by address: the part handed over is the component on that bone, so it has
            // already been added when the hook runs.
            EXPECT_EQ(bone.GetComponent<engine::BodyPart>(), &part);
            Roles.push_back(role);
        }
    } seen;
    HumanoidSkinBuilder::Build(HumanoidSkinSettings{}, "Skin", nullptr,
                               HumanoidSkinBuilder::BoneHook::Bind<&Seen::OnBone>(&seen));
    // Build calls the hook before it returns, so the list is complete here and the receiver can be
    // a local object.
    EXPECT_EQ(seen.Roles.size(), static_cast<std::size_t>(engine::HumanBoneCount));
}

// A component that is also a receiver. It is never added as a listener, so whatever it records
// must have come through the interface.
class EventRecorder final : public engine::Component, public engine::AnimationEventReceiver {
public:
    std::vector<std::string> Names;
    // The name arrives as a view that may not outlive the call, so it is copied into a string.
    void OnAnimationEvent(std::string_view name) override { Names.emplace_back(name); }
};

TEST_F(AnimationControllerTest, EventsReachTheListenersAndTheReceiversOnTheSkin)
{
    AnimationController& controller = MakeController();
    auto* receiver = controller.GetSceneObject().AddComponent<EventRecorder>();
    struct Listener {
        std::vector<std::string> Names;
        void OnEvent(std::string_view name) { Names.emplace_back(name); }
    } listener;
    controller.EventRaised.AddListener(engine::Callback<void(std::string_view)>::Bind<&Listener::OnEvent>(&listener));

    // Both recorders are read without running a frame, so the event has to be delivered inside
    // this call. The receiver was added after the controller and must be found all the same.
    controller.RaiseEvent("OnAnimatorJump");
    EXPECT_THAT(receiver->Names, ElementsAre("OnAnimatorJump"));
    EXPECT_THAT(listener.Names, ElementsAre("OnAnimatorJump"));
}

} // namespace
