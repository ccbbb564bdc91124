// The character motor on a real physics world, stepped by hand at 0.02 s. Expected values follow
// from the motor's rules with its constructor's values: ground gain 0.18 and damping 0.27 per
// step, gravity growing by 9.81 x 0.001 x step per airborne step, external forces divided by
// 1 + 60 x step x damping per step (0.1 on the ground, 0.05 in the air).
#include "LocomotionFixture.h"
#include "QueryCounter.h"
#include "support/AllocationCounter.h"

#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"

#include "engine/physics/CapsuleCollider.h"

#include <vector>

namespace {

using chase::CharacterEvents;
using chase::CharacterLocomotion;
using chase::EventHandler;
using engine::Vector2;
using engine::Vector3;

// The fall per step grows by this much every airborne step (m).
constexpr float GravityStep = 9.81f * 0.001f * 0.02f;
// The throttle's fixed point under full input on the ground, gain / damping (m/s).
constexpr float TopSpeed = 0.18f / 0.27f;

// Writes down every grounded change the motor announces.
struct GroundedRecorder {
    GroundedRecorder() { Values.reserve(8); } // the listener itself must not allocate in the step
    void OnGrounded(bool grounded) { Values.push_back(grounded); }
    std::vector<bool> Values;
};

class MotorTest : public chase::testing::LocomotionTest {
protected:
    void Listen(CharacterLocomotion& motor)
    {
        m_Listened = &motor.GetSceneObject();
        EventHandler::Subscribe(m_Listened, CharacterEvents::OnCharacterIsGroundedChanged,
                                engine::Callback<void(bool)>::Bind<&GroundedRecorder::OnGrounded>(&m_Grounded));
    }
    ~MotorTest() override
    {
        if (m_Listened != nullptr) {
            EventHandler::Unsubscribe(m_Listened, CharacterEvents::OnCharacterIsGroundedChanged,
                                      engine::Callback<void(bool)>::Bind<&GroundedRecorder::OnGrounded>(&m_Grounded));
        }
    }

    GroundedRecorder m_Grounded;
    engine::SceneObject* m_Listened = nullptr;
};

TEST_F(MotorTest, StandingStillNeitherSinksNorDrifts)
{
    MakeFloor();
    CharacterLocomotion& motor = MakeWalker({1.0f, 0.0f, 2.0f});
    StepMotor(motor, {}, 0.0f, 200);

    EXPECT_TRUE(motor.IsGrounded());
    const Vector3 position = motor.Position();
    EXPECT_NEAR(position.x, 1.0f, 1e-4f);
    EXPECT_NEAR(position.y, 0.0f, 1e-4f);
    EXPECT_NEAR(position.z, 2.0f, 1e-4f);
}

TEST_F(MotorTest, ThrottleConvergesToGainOverDamping)
{
    MakeFloor();
    CharacterLocomotion& motor = MakeWalker({0.0f, 0.0f, 0.0f});

    // First step: v = (0 + 0.18) / 1.27, moved for one step.
    StepMotor(motor, {0.0f, 1.0f}, 0.0f);
    EXPECT_NEAR(motor.Position().z, Step * 0.18f / 1.27f, 1e-6f);

    StepMotor(motor, {0.0f, 1.0f}, 0.0f, 200);
    EXPECT_NEAR(motor.Velocity().z, TopSpeed, 1e-3f);
    EXPECT_NEAR(motor.Velocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(motor.Position().y, 0.0f, 1e-4f);
}

TEST_F(MotorTest, SpeedMultiplierScalesOnlyTheNextStep)
{
    MakeFloor();
    CharacterLocomotion& motor = MakeWalker({0.0f, 0.0f, 0.0f});

    motor.Move(0.0f, 1.0f, 0.0f, Step);
    motor.SetSpeedMultiplier(3.0f); // as an ability would, between Move and the step
    motor.UpdateLocomotion();
    m_Physics.SimulateStep(Step);
    const float first = 3.0f * 0.18f / 1.27f;
    EXPECT_NEAR(motor.Position().z, Step * first, 1e-6f);
    EXPECT_EQ(motor.SpeedMultiplier(), 1.0f);

    StepMotor(motor, {0.0f, 1.0f}, 0.0f);
    EXPECT_NEAR(motor.Position().z, Step * (first + (first + 0.18f) / 1.27f), 1e-6f);
}

TEST_F(MotorTest, WallStopsTheCharacterOneRadiusShort)
{
    MakeFloor();
    MakeBox("Wall", {3.5f, 1.0f, 0.0f}, {1.0f, 2.0f, 4.0f}); // its face at x = 3
    CharacterLocomotion& motor = MakeWalker({0.0f, 0.0f, 0.0f}, 90.0f);

    float furthest = 0.0f;
    for (int step = 0; step < 400; ++step) {
        StepMotor(motor, {0.0f, 1.0f}, 90.0f);
        furthest = std::max(furthest, motor.Position().x);
    }
    EXPECT_NEAR(motor.Position().x, 3.0f - Radius, 2e-3f);
    EXPECT_LE(furthest, 3.0f - Radius + 2e-3f);
    EXPECT_NEAR(motor.Position().z, 0.0f, 1e-3f);
}

TEST_F(MotorTest, OffALedgeTheThrottleHoldsWhileGravityAccumulates)
{
    MakeBox("Ledge", {-5.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 4.0f}); // top at y = 0, edge at x = 0
    CharacterLocomotion& motor = MakeWalker({-1.0f, 0.0f, 0.0f}, 90.0f);

    // Walk to the edge at top speed and let go of the stick once the ground is gone.
    int steps = 0;
    for (; motor.IsGrounded() || steps == 0; ++steps) {
        ASSERT_LT(steps, 400);
        StepMotor(motor, {0.0f, 1.0f}, 90.0f);
    }
    // Drift clear of the edge (beyond a radius), then watch the free flight.
    while (motor.Position().x < 0.6f) {
        ASSERT_LT(++steps, 800);
        StepMotor(motor, {}, 90.0f);
    }
    std::vector<Vector3> track{motor.Position()};
    for (int i = 0; i < 12; ++i) {
        StepMotor(motor, {}, 90.0f);
        track.push_back(motor.Position());
    }

    // Each step falls GravityStep x n(n+1)/2 after n airborne steps, so the step-to-step growth
    // of the fall is GravityStep x (n+1): it grows by GravityStep per step.
    // The throttle is the one of the last step with the stick held, the first airborne one:
    // (top speed + air gain 0.12) / (1 + air damping 0.3).
    const float advance = Step * (TopSpeed + 0.12f) / 1.3f;
    for (std::size_t i = 1; i < track.size(); ++i) {
        EXPECT_NEAR(track[i].x - track[i - 1].x, advance, 1e-5f) << "step " << i;
    }
    for (std::size_t i = 3; i < track.size(); ++i) {
        const float fall = track[i].y - track[i - 1].y;
        const float before = track[i - 1].y - track[i - 2].y;
        const float earlier = track[i - 2].y - track[i - 3].y;
        EXPECT_NEAR((fall - before) - (before - earlier), -GravityStep, 5e-6f) << "step " << i;
    }
    EXPECT_FALSE(motor.IsGrounded());
}

TEST_F(MotorTest, FallsByTheAccumulatedGravityAndLandsOnce)
{
    MakeFloor();
    CharacterLocomotion& motor = MakeWalker({0.0f, 1.0f, 0.0f});
    Listen(motor);

    // After n airborne steps the fall is GravityStep x (1 + 3 + ... + n(n+1)/2).
    for (int n = 1; n <= 20; ++n) {
        StepMotor(motor, {}, 0.0f);
        EXPECT_NEAR(motor.Position().y, 1.0f - GravityStep * static_cast<float>(n * (n + 1) * (n + 2)) / 6.0f, 1e-5f)
            << "step " << n;
    }
    // The landing: no step ends below the floor, not even the one whose fall would cross it.
    for (int n = 0; n < 200; ++n) {
        StepMotor(motor, {}, 0.0f);
        ASSERT_GE(motor.Position().y, -1e-3f) << "landing step " << n;
    }
    const float rest = motor.Position().y;
    StepMotor(motor, {}, 0.0f, 100);

    EXPECT_EQ(m_Grounded.Values, std::vector<bool>{true});
    EXPECT_GE(rest, -1e-3f);
    EXPECT_LE(rest, 0.021f); // stickiness leaves up to 2 cm alone
    EXPECT_NEAR(motor.Position().y, rest, 1e-5f);
}

TEST_F(MotorTest, UpwardExternalForceDecaysByTheGroundThenTheAirDamping)
{
    MakeFloor();
    CharacterLocomotion& motor = MakeWalker({0.0f, 0.0f, 0.0f});
    StepMotor(motor, {}, 0.0f); // settled and grounded

    motor.AddForce({0.0f, 20.0f, 0.0f});
    StepMotor(motor, {}, 0.0f);
    EXPECT_NEAR(motor.Position().y, 20.0f * Step, 1e-5f);

    // Decayed on the ground by 1 + 60 x 0.02 x 0.1 = 1.12; now airborne, with one step of gravity.
    const float second = 20.0f / 1.12f;
    StepMotor(motor, {}, 0.0f);
    EXPECT_NEAR(motor.Position().y, 20.0f * Step + second * Step - GravityStep, 1e-5f);

    // In the air the decay is 1 + 60 x 0.02 x 0.05 = 1.06.
    const float third = second / 1.06f;
    StepMotor(motor, {}, 0.0f);
    EXPECT_NEAR(motor.Position().y, 20.0f * Step + second * Step + third * Step - 4.0f * GravityStep, 1e-5f);
}

TEST_F(MotorTest, YawIsAnAbsoluteHeading)
{
    MakeFloor();
    CharacterLocomotion& motor = MakeWalker({0.0f, 0.0f, 0.0f});
    StepMotor(motor, {}, 370.0f);
    EXPECT_NEAR(motor.GetTransform().EulerAngles().y, 10.0f, 1e-3f);
    EXPECT_NEAR(motor.Rotation().EulerAngles().y, 10.0f, 1e-3f);
}

TEST_F(MotorTest, EveryStepIssuesThreeToFiveQueriesAndAllocatesNothing)
{
    MakeFloor();
    MakeBox("Wall", {2.5f, 1.0f, 0.0f}, {1.0f, 2.0f, 4.0f});
    // From the air, onto the floor, walking into the wall: every branch of the step.
    CharacterLocomotion& motor = MakeWalker({0.0f, 0.5f, 0.0f}, 90.0f);
    Listen(motor);
    StepMotor(motor, {0.0f, 1.0f}, 90.0f); // warm up

    int standing = 0;
    for (int step = 0; step < 300; ++step) {
        const bool wasGrounded = motor.IsGrounded();
        const std::uint64_t queries = chase::testing::PhysicsQueryCount();
        const std::uint64_t allocations = chase::testing::AllocationCount();
        motor.Move(0.0f, 1.0f, 90.0f, Step);
        motor.UpdateLocomotion();
        const std::uint64_t issued = chase::testing::PhysicsQueryCount() - queries;
        // A change casts the touching check once more, after the news.
        const std::uint64_t extra = motor.IsGrounded() != wasGrounded ? 1u : 0u;
        ASSERT_TRUE(issued == 3u + extra || issued == 4u + extra) << "step " << step << ": " << issued;
        standing += issued == 3u ? 1 : 0;
        ASSERT_EQ(chase::testing::AllocationCount() - allocations, 0u) << "step " << step;
        m_Physics.SimulateStep(Step);
    }
    EXPECT_GT(standing, 250);
    EXPECT_EQ(m_Grounded.Values, std::vector<bool>{true});
    EXPECT_NEAR(motor.Position().x, 2.0f - Radius, 2e-3f);
}

// The two grounded checks reach differently far: the touching one (a 0.24 m probe from the
// capsule's centre, 0.9 m up) meets the floor with the feet up to 0.08 m above it, the longer one
// up to 0.32 m. The longer one is cast only when the touching one finds nothing, and after a
// grounded change is announced the touching one is cast again (the listeners may have moved
// things): each answers as if cast on its own, at one query more for the change.
TEST_F(MotorTest, TheLongerGroundedCheckIsCastOnlyWhenTheTouchingOneMisses)
{
    MakeFloor();
    struct Case {
        float Height; // of the feet above the floor (m)
        bool WasGrounded;
        bool Grounded;
        std::uint64_t Queries;
    };
    const Case cases[] = {
        {0.0f, true, true, 3u},   {0.07f, true, true, 3u}, {0.2f, true, true, 4u},
        {0.5f, false, false, 4u}, {0.0f, false, true, 4u}, {0.5f, true, false, 5u},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        CharacterLocomotion& motor = MakeWalker({x, c.Height, 0.0f});
        x += 3.0f;
        m_Physics.SimulateStep(Step);
        motor.SetIsGrounded(c.WasGrounded);
        const std::uint64_t queries = chase::testing::PhysicsQueryCount();
        motor.Move(0.0f, 0.0f, 0.0f, Step);
        motor.UpdateLocomotion();
        EXPECT_EQ(motor.IsGrounded(), c.Grounded) << "feet " << c.Height << " m up";
        EXPECT_EQ(chase::testing::PhysicsQueryCount() - queries, c.Queries) << "feet " << c.Height << " m up";
    }
}

TEST_F(MotorTest, HeightChangeResizesTheCapsuleAboutItsBottom)
{
    CharacterLocomotion& motor = MakeWalker({0.0f, 0.0f, 0.0f});
    const auto* capsule = motor.GetComponent<engine::CapsuleCollider>();

    EventHandler::Execute(&motor.GetSceneObject(), CharacterEvents::OnHeightChangeAdjustHeight, -0.4f);
    EXPECT_NEAR(capsule->Center().y, 0.7f, 1e-6f);
    EXPECT_NEAR(capsule->Height(), 1.4f, 1e-6f);
    EventHandler::Execute(&motor.GetSceneObject(), CharacterEvents::OnHeightChangeAdjustHeight, 0.4f);
    EXPECT_NEAR(capsule->Center().y, 0.9f, 1e-6f);
    EXPECT_NEAR(capsule->Height(), 1.8f, 1e-6f);
}

} // namespace
