// The controller's protocol: which view type is current, with which yaw and pitch, and what the
// attached character hears.
#include "CameraFixture.h"

#include "src/camera/FirstPerson.h"
#include "src/camera/Ragdoll.h"
#include "src/camera/ThirdPerson.h"
#include "src/camera/ThirdPersonHunter.h"
#include "src/camera/ViewType.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"

namespace {

using chase::CameraController;
using chase::CharacterLocomotion;
using chase::ViewType;
namespace Views = chase::Controller::Camera;

// Drives a CameraController through AttachCharacter, SetViewType and Move, then reads back the
// current view, its yaw and pitch and the camera's pose. Each test builds its own camera and
// walker, and picks a view only after a character is attached, since attaching another one, or
// null, clears the view. Where the character's side matters, a PerspectiveLog subscribed to the
// walker records the flag of each perspective event. The log is a local, so it is unsubscribed at
// the end of the test.
class CameraControllerTest : public chase::testing::CameraTest {};

TEST_F(CameraControllerTest, AttachingAnnouncesTheControllerAsTheCharactersLookSource)
{
    CameraController& camera = MakeCamera();
    CharacterLocomotion& walker = MakeWalker();
    EXPECT_EQ(camera.GetViewType(), nullptr) << "no view before the first SetViewType";
    EXPECT_EQ(walker.LookSource(), nullptr);
    camera.AttachCharacter(&walker);
    EXPECT_EQ(walker.LookSource(), &camera);
    EXPECT_EQ(camera.Camera(), camera.GetComponent<engine::Camera>());
    // First person, the survivor's third person and the hunter's. The ragdoll view is not in this
    // template, which the test of an unconfigured class relies on.
    ASSERT_EQ(camera.ViewTypes().size(), 3u);
}

TEST_F(CameraControllerTest, AskingForTheCurrentClassAgainDoesNothing)
{
    CameraController& camera = MakeCamera();
    CharacterLocomotion& walker = MakeWalker();
    PerspectiveLog log;
    Listen(walker, log);
    camera.AttachCharacter(&walker);
    camera.SetViewType<Views::ThirdPerson>();
    // Marks the view with a yaw and pitch that a deactivation would zero, so the checks below can
    // tell doing nothing from switching the view off and on again.
    camera.Move(40.0f, 10.0f, {});
    camera.SetViewType<Views::ThirdPerson>();
    EXPECT_EQ(log.Heard, std::vector<bool>{false}) << "one event, for the first activation only";
    EXPECT_FLOAT_EQ(camera.GetViewType()->Yaw(), 40.0f) << "not deactivated";
    EXPECT_FLOAT_EQ(camera.GetViewType()->Pitch(), 10.0f);
    // Passing null raises no second event: the log still holds the single entry of the first
    // activation.
    camera.SetViewType(nullptr);
    EXPECT_EQ(log.Heard.size(), 1u);
    StopListening(walker, log);
}

TEST_F(CameraControllerTest, PitchStopsAtItsLimitsAndYawGrowsWithoutWrapping)
{
    CameraController& camera = MakeCamera();
    CharacterLocomotion& walker = MakeWalker();
    camera.AttachCharacter(&walker);
    camera.SetViewType<Views::ThirdPerson>();
    const ViewType& view = *camera.GetViewType();
    // The pitch would be 0 + 80 and is cut to 72; the yaw of 200 is kept as it is.
    camera.Move(200.0f, 80.0f, {});
    EXPECT_FLOAT_EQ(view.Pitch(), 72.0f);
    // The third argument is added on top of the first two: yaw 200 + 200 + 0.5 = 400.5, pitch 72 +
    // 0 - 200 = -128, cut to -72.
    camera.Move(200.0f, 0.0f, {0.5f, -200.0f});
    EXPECT_FLOAT_EQ(view.Yaw(), 400.5f);
    EXPECT_FLOAT_EQ(view.Pitch(), -72.0f);
    // The controller's rotation is Euler (pitch, yaw, 0): here looking up, turned 40.5 degrees.
    const engine::Vector3 forward = camera.GetTransform().Forward();
    // A negative pitch looks up: at -72 degrees the forward's y is sin 72, about 0.951.
    EXPECT_GT(forward.y, 0.9f);
    // The heading is measured from +z towards +x, and 400.5 - 360 leaves 40.5.
    EXPECT_NEAR(std::atan2(forward.x, forward.z) * engine::Mathf::Rad2Deg, 40.5f, 0.1f);
}

TEST_F(CameraControllerTest, ANewViewStartsAtTheCharactersHeadingWithTheOldViewsPitch)
{
    CameraController& camera = MakeCamera();
    CharacterLocomotion& walker = MakeWalker();
    PerspectiveLog log;
    Listen(walker, log);
    camera.AttachCharacter(&walker);
    camera.SetViewType<Views::ThirdPerson>();
    ViewType* third = camera.GetViewType();
    camera.Move(15.0f, 30.0f, {});
    // Differs from the old view's yaw of 15, so the yaw of the new view shows which of the two it
    // was taken from.
    walker.SetYaw(50.0f);

    camera.SetViewType<Views::FirstPerson>();
    ViewType* first = camera.GetViewType();
    ASSERT_NE(first, third);
    EXPECT_EQ(typeid(*first), typeid(Views::FirstPerson));
    EXPECT_FLOAT_EQ(first->Yaw(), 50.0f);
    EXPECT_FLOAT_EQ(first->Pitch(), 30.0f);
    EXPECT_FLOAT_EQ(third->Yaw(), 0.0f) << "the old view is zeroed";
    EXPECT_FLOAT_EQ(third->Pitch(), 0.0f);
    EXPECT_EQ(log.Heard, (std::vector<bool>{false, true}));

    camera.SetViewType<Views::ThirdPersonHunter>();
    EXPECT_EQ(log.Heard, (std::vector<bool>{false, true, false})) << "the hunter's view is third person";
    StopListening(walker, log);
}

TEST_F(CameraControllerTest, DetachingClearsTheViewAndTheNextOneStartsLevel)
{
    CameraController& camera = MakeCamera();
    CharacterLocomotion& walker = MakeWalker();
    camera.AttachCharacter(&walker);
    camera.SetViewType<Views::ThirdPerson>();
    ViewType* third = camera.GetViewType();
    camera.Move(25.0f, 20.0f, {});
    // A heading other than 0, so that the yaw of 0 checked at the end cannot have come from the
    // character.
    walker.SetYaw(90.0f);

    camera.AttachCharacter(nullptr);
    EXPECT_EQ(camera.GetViewType(), nullptr);
    EXPECT_FLOAT_EQ(third->Pitch(), 0.0f) << "deactivated";
    const engine::Vector3 resting = camera.GetTransform().Position();
    camera.Move(10.0f, 10.0f, {});
    EXPECT_EQ(camera.GetTransform().Position(), resting) << "no view, no move";

    camera.AttachCharacter(&walker);
    camera.SetViewType<Views::ThirdPerson>();
    EXPECT_FLOAT_EQ(camera.GetViewType()->Yaw(), 0.0f) << "not the heading: there was no view to carry on from";
    EXPECT_FLOAT_EQ(camera.GetViewType()->Pitch(), 0.0f);
}

TEST_F(CameraControllerTest, AnotherCharacterGetsAFreshViewEvenOfTheSameClass)
{
    CameraController& camera = MakeCamera();
    CharacterLocomotion& first = MakeWalker({0, 0, 0});
    CharacterLocomotion& second = MakeWalker({5, 0, 0});
    camera.AttachCharacter(&first);
    camera.SetViewType<Views::ThirdPerson>();
    // A pitch that would still be there if the second character were given the first one's view
    // state.
    camera.Move(0.0f, 20.0f, {});

    PerspectiveLog log;
    Listen(second, log);
    camera.AttachCharacter(&second);
    EXPECT_EQ(camera.GetViewType(), nullptr);
    camera.SetViewType<Views::ThirdPerson>();
    EXPECT_EQ(log.Heard, std::vector<bool>{false}) << "activated again, for the new character";
    EXPECT_FLOAT_EQ(camera.GetViewType()->Pitch(), 0.0f);
    // A move of zero still places the camera. At yaw 0 the look offset lies along z, so the
    // camera's x is the character's own, 5.
    camera.Move(0.0f, 0.0f, {});
    EXPECT_NEAR(camera.GetTransform().Position().x, 5.0f, 1e-4f) << "the camera follows the new character";
    StopListening(second, log);
}

TEST_F(CameraControllerTest, AClassThatIsNotConfiguredIsReportedAndChangesNothing)
{
    CameraController& camera = MakeCamera();
    CharacterLocomotion& walker = MakeWalker();
    camera.AttachCharacter(&walker);
    camera.SetViewType<Views::FirstPerson>();
    ViewType* current = camera.GetViewType();
    // Made before the call whose error it has to hold.
    const engine::LogCapture log;
    camera.SetViewType<Views::Ragdoll>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Error: Unable to find the view type with name Controller.Camera.Ragdoll."));
    EXPECT_EQ(camera.GetViewType(), current);
}

TEST_F(CameraControllerTest, TheLookSourceIsTheCamerasPose)
{
    CameraController& camera = MakeCamera();
    CharacterLocomotion& walker = MakeWalker({2, 0, 3});
    camera.AttachCharacter(&walker);
    camera.SetViewType<Views::ThirdPerson>();
    camera.Move(90.0f, 0.0f, {});
    // Turned to +x, 3 m behind the anchor (2, 1.5, 3).
    const engine::Vector3 position = camera.GetLookPosition();
    // With yaw 90 the offset of -3 runs along x: 2 - 3 = -1, while z stays at 3.
    EXPECT_NEAR(position.x, -1.0f, 1e-4f);
    EXPECT_NEAR(position.y, 1.5f, 1e-4f);
    EXPECT_NEAR(position.z, 3.0f, 1e-4f);
    EXPECT_NEAR(camera.GetLookDirection().x, 1.0f, 1e-4f);
    EXPECT_EQ(&camera.SceneObject(), &camera.GetSceneObject());
}

} // namespace
