// Where each view type puts the camera, worked out by hand from the fixture's offsets.
#include "CameraFixture.h"

#include "src/abilities/HeightChange.h"
#include "src/abilities/SpeedChange.h"
#include "src/camera/FirstPerson.h"
#include "src/camera/ThirdPerson.h"
#include "src/camera/ThirdPersonHunter.h"
#include "src/camera/ViewType.h"
#include "src/locomotion/AnimatorMonitor.h"

#include "engine/animation/AnimationController.h"

namespace {

using chase::CameraController;
using chase::CharacterLocomotion;
using chase::ViewType;
using engine::Vector3;
namespace Views = chase::Controller::Camera;

// Compares camera positions and anchor offsets with values worked out from the fixture's numbers.
// A test attaches a walker, picks a view and then either runs frames, for the anchor's glide while
// crouching, or calls Move, which turns the view and places the camera even when its deltas are
// zero. First person starts from the head position taken when the skin went on, third person from
// a fixed anchor above the character. The last tests put boxes in the way and check where the
// camera stops, or that it passes.
class ViewTypeTest : public chase::testing::CameraTest {
protected:
    // Compares axis by axis, so that a failure names the axis. Callers widen the tolerance where
    // the expected value rests on a physics contact.
    static void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
};

TEST_F(ViewTypeTest, CrouchingGlidesTheAnchorDownAndStandingGlidesItBack)
{
    CameraController& camera = MakeCamera();
    CharacterLocomotion& walker = MakeWalker();
    auto* abilities = walker.GetComponent<chase::CharacterAbilities>();
    camera.AttachCharacter(&walker);
    camera.SetViewType<Views::ThirdPerson>();
    const ViewType& view = *camera.GetViewType();
    ExpectNear(view.AnchorOffset(), {0, 1.5f, 0});

    ASSERT_TRUE(abilities->TryStartAbility<chase::SpeedChange>(true));
    // At 60 frames a second this is a third of a second, longer than the 0.3 s glide, so a change
    // of the anchor would be complete by now.
    m_Runtime.RunFrames(20);
    ExpectNear(view.AnchorOffset(), {0, 1.5f, 0}); // running moves no camera

    ASSERT_TRUE(abilities->TryStartAbility<chase::HeightChange>(true));
    m_Runtime.RunFrames(9); // half of 0.3 s: on its way down, eased
    // A linear glide would be at exactly 1.25 halfway. The eased one is already past that but has
    // not reached 1.0.
    EXPECT_LT(view.AnchorOffset().y, 1.5f - 0.25f);
    EXPECT_GT(view.AnchorOffset().y, 1.0f);
    // 9 + 10 = 19 frames, one more than the 18 that 0.3 s takes.
    m_Runtime.RunFrames(10);
    ExpectNear(view.AnchorOffset(), {0, 1.0f, 0});

    ASSERT_TRUE(abilities->TryStopAbility<chase::HeightChange>());
    m_Runtime.RunFrames(19);
    ExpectNear(view.AnchorOffset(), {0, 1.5f, 0});
}

TEST_F(ViewTypeTest, OnlyTheCurrentViewFollowsTheCrouch)
{
    CameraController& camera = MakeCamera();
    CharacterLocomotion& walker = MakeWalker();
    camera.AttachCharacter(&walker);
    camera.SetViewType<Views::FirstPerson>();
    // Index 1 is the survivor's third person, whose resting anchor is 1.5 m up. It is configured
    // but not current.
    const ViewType& third = *camera.ViewTypes()[1];
    ASSERT_TRUE(walker.GetComponent<chase::CharacterAbilities>()->TryStartAbility<chase::HeightChange>(true));
    m_Runtime.RunFrames(20);
    ExpectNear(camera.GetViewType()->AnchorOffset(), {0, 0.1f - 0.4f, 0});
    ExpectNear(third.AnchorOffset(), {0, 1.5f, 0});
}

TEST_F(ViewTypeTest, FirstPersonSitsAtTheHeadAsItWasWhenTheSkinWentOn)
{
    CameraController& camera = MakeCamera();
    // Undressed, so that the skin goes on while the camera is already attached.
    CharacterLocomotion& walker = MakeWalker({1, 0, 1}, 0.0f, false);
    camera.AttachCharacter(&walker);
    chase::CharacterSkin& skin = Dress(walker.GetSceneObject()); // heard by the attached views
    camera.SetViewType<Views::FirstPerson>();
    const auto& first = static_cast<const Views::FirstPerson&>(*camera.GetViewType());
    const engine::AnimationController* animator = walker.GetComponent<chase::AnimatorMonitor>()->Animator();
    ASSERT_NE(animator, nullptr);
    ASSERT_EQ(animator->GetSceneObject().GetTransform().Root().GetSceneObject().InstanceId(),
              walker.GetSceneObject().InstanceId());
    EXPECT_TRUE(skin.GetSceneObject().GetTransform().IsChildOf(walker.GetTransform()));
    const Vector3 head = animator->GetBoneTransform(engine::HumanBone::Head)->Position();
    // The stored anchor is relative to the character, so the walker's position (1, 0, 1) is taken
    // off the head's world position.
    ExpectNear(first.OriginalAnchorPosition(), head - Vector3(1, 0, 1));
    EXPECT_GT(head.y, 1.4f) << "a grown-up's head";

    camera.Move(0.0f, 0.0f, {});
    ExpectNear(camera.GetTransform().Position(), head + Vector3(0, 0.1f, 0));
}

TEST_F(ViewTypeTest, LookingDownSlidesTheFirstPersonCameraAlongASmoothstep)
{
    struct Case {
        float Pitch;
        float Share; // of the look-down offset
    };
    // The share follows 3t² - 2t³ with t = pitch / 72. Pitch 36 gives t = 0.5 and 0.75 - 0.25 =
    // 0.5; level or upward pitches give 0; 90 is first cut to 72 and gives 1.
    for (const Case& c : {Case{0, 0}, Case{-30, 0}, Case{36, 0.5f}, Case{72, 1}, Case{90, 1}}) {
        SCOPED_TRACE(c.Pitch);
        CameraController& camera = MakeCamera();
        CharacterLocomotion& walker = MakeWalker();
        camera.AttachCharacter(&walker);
        camera.SetViewType<Views::FirstPerson>();
        const auto& first = static_cast<const Views::FirstPerson&>(*camera.GetViewType());
        camera.Move(0.0f, c.Pitch, {});
        // The walker stands at the origin, so the character-relative anchor is also a world
        // position.
        const Vector3 eyes = first.OriginalAnchorPosition() + Vector3(0, 0.1f, 0);
        // The slide runs along the camera's own forward, so looking down it goes down as well as
        // ahead.
        const Vector3 slide = camera.GetTransform().Rotation() * Vector3(0, 0, 0.4f * c.Share);
        ExpectNear(camera.GetTransform().Position(), eyes + slide);
        engine::SceneObject::DestroyImmediate(&camera.GetSceneObject());
        engine::SceneObject::DestroyImmediate(&walker.GetSceneObject());
    }
    // 3 * 0.0625 - 2 * 0.015625 = 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(Views::FirstPerson::SmoothStep(0.25f), 0.15625f);
}

TEST_F(ViewTypeTest, AWallCloserThanTheNearPlanePullsTheFirstPersonCameraBack)
{
    CameraController& camera = MakeCamera();
    CharacterLocomotion& walker = MakeWalker();
    camera.AttachCharacter(&walker);
    camera.SetViewType<Views::FirstPerson>();
    const auto& first = static_cast<const Views::FirstPerson&>(*camera.GetViewType());
    const Vector3 head = first.OriginalAnchorPosition();
    // Looking down fully slides the camera 0.4 m along its forward (down and ahead); a wall's face
    // 0.2 m ahead of the head stops the sphere there.
    // (No physics step: the wall overlaps the walker's capsule, which a step would push away.)
    MakeBox({0, 1, head.z + 0.2f + 0.5f}, {4, 4, 1});
    camera.Move(0.0f, 72.0f, {});
    const Vector3 forward = camera.GetTransform().Forward();
    const Vector3 desired = head + Vector3(0, 0.1f, 0) + forward * 0.4f;
    // The sphere is swept from the head towards the desired position, so this is its direction and
    // the distance to that position.
    const Vector3 v = desired - head;
    // The sphere of 0.05 m touches the face when its centre is 0.15 m ahead of the head.
    const float hitDistance = 0.15f / v.Normalized().z;
    // The sweep reaches 0.1 m past the desired position. Here v is about 0.306 m long and the hit
    // comes at about 0.372 m: beyond the desired position, yet within 0.406 m. The camera is
    // therefore pulled back by about 0.035 m, which leaves it 0.1 m short of the contact.
    const Vector3 expected = desired - v.Normalized() * (v.Magnitude() + 0.1f - hitDistance);
    ExpectNear(camera.GetTransform().Position(), expected, 2e-3f);
}

TEST_F(ViewTypeTest, ThirdPersonOrbitsTheAnchorAlongTheCamerasAxes)
{
    CameraController& camera = MakeCamera();
    CharacterLocomotion& walker = MakeWalker({0, 0, 0});
    camera.AttachCharacter(&walker);
    camera.SetViewType<Views::ThirdPersonHunter>();
    camera.Move(0.0f, 0.0f, {});
    ExpectNear(camera.GetTransform().Position(), {1, 1.5f, -2}); // right 1, back 2
    camera.Move(0.0f, 90.0f, {}); // clamped to 72: the camera swings up behind
    const float pitch = 72.0f * engine::Mathf::Deg2Rad;
    const Vector3 forward(0, -std::sin(pitch), std::cos(pitch));
    const Vector3 up(0, std::cos(pitch), std::sin(pitch));
    // The hunter's look offset has no height, hence up * 0, and with yaw 0 the metre to the right
    // stays on x. The position comes to about (1, 3.402, -0.618).
    ExpectNear(camera.GetTransform().Position(), Vector3(1, 1.5f, 0) - forward * 2.0f + up * 0.0f);
}

TEST_F(ViewTypeTest, AWallBehindHoldsTheThirdPersonCameraARadiusOffItsSurface)
{
    CameraController& camera = MakeCamera();
    CharacterLocomotion& walker = MakeWalker({0, 0, 0});
    // The wall's face is 1 m behind the anchor (0, 1.5, 0); the look offset wants 3 m.
    MakeBox({0, 1.5f, -1.5f}, {6, 6, 1});
    m_Physics.SimulateStep(0.02f);
    camera.AttachCharacter(&walker);
    camera.SetViewType<Views::ThirdPerson>();
    camera.Move(0.0f, 0.0f, {});
    // The camera's centre stops at -0.95, one sphere radius in front of the face, with no further
    // margin of the kind first person keeps.
    ExpectNear(camera.GetTransform().Position(), {0, 1.5f, -1.0f + 0.05f}, 1e-3f);
}

TEST_F(ViewTypeTest, WallsOnOtherLayersAndTriggersDoNotStopTheCamera)
{
    CameraController& camera = MakeCamera();
    CharacterLocomotion& walker = MakeWalker({0, 0, 0});
    engine::SceneObject* glass = MakeBox({0, 1.5f, -1.5f}, {6, 6, 1});
    // MakeBox leaves a box on layer 0, where the camera would stop at it. Only the layer differs
    // from the wall of the previous test.
    glass->SetLayer(21);
    // This one stays on layer 0, so it is the trigger flag alone that lets the camera through.
    MakeBox({0, 1.5f, -2.0f}, {6, 6, 0.2f})->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    m_Physics.SimulateStep(0.02f);
    camera.AttachCharacter(&walker);
    camera.SetViewType<Views::ThirdPerson>();
    camera.Move(0.0f, 0.0f, {});
    // The full look offset of 3 m, behind both boxes.
    ExpectNear(camera.GetTransform().Position(), {0, 1.5f, -3.0f});
}

} // namespace
