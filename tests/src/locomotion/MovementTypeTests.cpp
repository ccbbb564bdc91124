// How the two movement types turn the stick into a heading and an input vector, with the look
// source turned 30 degrees to the right (and in some cases looking down, which must not bend the
// heading: the stick is read in the camera's heading alone); and how the motor switches between
// them.
#include "LocomotionFixture.h"

#include "src/camera/ILookSource.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/locomotion/MovementType.h"

#include "engine/core/Log.h"

namespace {

using chase::CharacterEvents;
using chase::CharacterLocomotion;
using chase::EventHandler;
using engine::Vector2;
using engine::Vector3;

class TestLookSource : public engine::Component, public chase::ILookSource {
public:
    engine::SceneObject& SceneObject() const override { return GetSceneObject(); }
    Vector3 GetLookPosition() const override { return GetTransform().Position(); }
    Vector3 GetLookDirection() const override { return GetTransform().Forward(); }
};

// A movement type no template configures.
class Hover final : public chase::MovementTypes::MovementType {
public:
    float GetYawRotation(float, float, float, float) override { return 0.0f; }
    Vector2 GetInputVector(Vector2 inputVector) override { return inputVector; }
};

constexpr float CameraYaw = 30.0f;

class MovementTypeTest : public chase::testing::LocomotionTest {
protected:
    // The walker facing `bodyYaw`, looking through a look source at CameraYaw, pitched down by
    // `cameraPitch` degrees.
    CharacterLocomotion& MakeLookingWalker(float bodyYaw, float cameraPitch = 0.0f)
    {
        CharacterLocomotion& motor = MakeWalker({0.0f, 0.0f, 0.0f}, bodyYaw);
        engine::SceneObject* camera = engine::SceneObject::Create("Camera");
        camera->GetTransform().SetRotation(engine::Quaternion::Euler(cameraPitch, CameraYaw, 0.0f));
        chase::ILookSource* lookSource = camera->AddComponent<TestLookSource>();
        EventHandler::Execute(&motor.GetSceneObject(), CharacterEvents::OnCharacterAttachLookSource, lookSource);
        return motor;
    }
};

struct StickCase {
    const char* Name;
    bool FirstPerson;
    Vector2 Stick;
    float BodyYaw;
    Vector2 Input;  // what the motor uses
    float Heading;  // degrees
    float CameraPitch = 0.0f;
};

TEST_F(MovementTypeTest, StickBecomesHeadingAndInput)
{
    const StickCase cases[] = {
        {"third person, stick released: keeps facing, no input", false, {0.0f, 0.0f}, 120.0f, {0.0f, 0.0f}, 120.0f},
        {"third person, full diagonal: 45 off the camera, forward", false, {1.0f, 1.0f}, 0.0f, {0.0f, 1.0f}, 75.0f},
        {"third person, stick back: turns round, forward", false, {0.0f, -1.0f}, 0.0f, {0.0f, 1.0f}, -150.0f},
        {"third person, half diagonal: forward at the stick's length", false, {0.5f, 0.5f}, 0.0f, {0.0f, 0.70710678f},
         75.0f},
        {"third person, camera looking down: the diagonal still 45 off its heading", false, {1.0f, 1.0f}, 0.0f,
         {0.0f, 1.0f}, 75.0f, 60.0f},
        {"third person, camera looking straight down: forward is its heading", false, {0.0f, 1.0f}, 0.0f,
         {0.0f, 1.0f}, 30.0f, 89.0f},
        {"first person, stick back: camera heading, walks backwards", true, {0.0f, -1.0f}, 0.0f, {0.0f, -1.0f}, 30.0f},
        {"first person, full diagonal: camera heading, strafes", true, {1.0f, 1.0f}, 0.0f, {1.0f, 1.0f}, 30.0f},
    };
    for (const StickCase& c : cases) {
        SCOPED_TRACE(c.Name);
        CharacterLocomotion& motor = MakeLookingWalker(c.BodyYaw, c.CameraPitch);
        EventHandler::Execute(&motor.GetSceneObject(), CharacterEvents::OnPerspectiveChanged, c.FirstPerson);

        const float heading = motor.MovementType()->GetYawRotation(c.Stick.x, c.Stick.y, 0.0f, 0.0f);
        motor.Move(c.Stick.x, c.Stick.y, heading, Step);
        EXPECT_NEAR(heading, c.Heading, 1e-3f);
        EXPECT_NEAR(motor.InputVector().x, c.Input.x, 1e-6f);
        EXPECT_NEAR(motor.InputVector().y, c.Input.y, 1e-6f);
        engine::SceneObject::DestroyImmediate(&motor.GetSceneObject());
    }
}

TEST_F(MovementTypeTest, AnUnconfiguredMovementTypeIsReportedAndLeavesTheCurrentOne)
{
    CharacterLocomotion& motor = MakeWalker({0.0f, 0.0f, 0.0f});
    chase::MovementTypes::MovementType* current = motor.MovementType();

    const engine::LogCapture log;
    motor.SetMovementType<Hover>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Error: Unable to find the view type with name "));
    EXPECT_EQ(motor.MovementType(), current);
}

} // namespace
