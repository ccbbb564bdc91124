/*
 * Checks scalar maths helpers against fixed inputs with known results: wrapping, shortest turns,
 * clamped interpolation, tolerant equality and a damped spring. The wrapping and turn tests run
 * tables of rows, with a trace that names the failing input. The spring tests instead feed each
 * result into the next call, together with a velocity that the callee updates through the
 * argument, so their steps depend on order. No state passes from one test to another.
 */
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(Mathf, RepeatWrapsIntoHalfOpenRange)
{
    struct Case {
        float t, length, expected;
    };
    // Negative input wraps upwards: -10 + 360 = 350. In the last row the near check is around 0,
    // so a result held just below 360 would fail too; it has to wrap to the start.
    const Case cases[] = {
        {370.0f, 360.0f, 10.0f},  {-10.0f, 360.0f, 350.0f}, {360.0f, 360.0f, 0.0f}, {-360.0f, 360.0f, 0.0f},
        {720.5f, 360.0f, 0.5f},   {0.0f, 360.0f, 0.0f},     {5.5f, 2.0f, 1.5f},      {-0.5f, 2.0f, 1.5f},
        // 360 - 1e-6 rounds to 360 in float; the result must still stay below the length.
        {-1e-6f, 360.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Repeat(" << c.t << ", " << c.length << ")");
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.expected, 1e-4f);
        EXPECT_LT(Mathf::Repeat(c.t, c.length), c.length);
    }
}

// Results lie in (-180, 180]: 0 to 270 is 270 - 360 = -90, while an exact half turn comes out
// positive whichever way it is asked, so 0 to -180 gives 180.
TEST(Mathf, DeltaAngleIsShortestSignedTurn)
{
    struct Case {
        float current, target, expected;
    };
    const Case cases[] = {
        {0.0f, 90.0f, 90.0f},    {90.0f, 0.0f, -90.0f},  {350.0f, 10.0f, 20.0f},  {10.0f, 350.0f, -20.0f},
        {0.0f, 270.0f, -90.0f},  {-720.0f, 45.0f, 45.0f}, {0.0f, 540.0f, 180.0f}, {0.0f, 180.0f, 180.0f},
        {180.0f, 0.0f, 180.0f},  {0.0f, -180.0f, 180.0f}, {30.0f, 30.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "DeltaAngle(" << c.current << ", " << c.target << ")");
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.expected, 1e-4f);
    }
}

// The results are not wrapped back into [0, 360): halfway from 350 to 10 is 350 + 0.5 * 20 = 360,
// not 0. A step larger than the remaining turn lands on the target.
TEST(Mathf, AngleStepsTakeTheShortWayRound)
{
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(10.0f, 350.0f, 5.0f), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(10.0f, 350.0f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(0.0f, 90.0f, 2.0f), 90.0f);
}

TEST(Mathf, ScalarHelpers)
{
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    // A descending range works as well: (3.5 - 4) / (2 - 4) = 0.25.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(4.0f, 2.0f, 3.5f), 0.25f);
    // An empty range gives 0 instead of dividing by zero.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 2.0f, 3.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 9.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_FLOAT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::Sign(-0.1f), -1.0f);
    EXPECT_FLOAT_EQ(Mathf::Clamp(5.0f, -1.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
    EXPECT_NEAR(90.0f * Mathf::Deg2Rad, Mathf::Pi / 2.0f, 1e-7f);
}

TEST(Mathf, ApproximatelyIsRelativeForLargeValues)
{
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-6f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    // Near zero a purely relative tolerance would shrink to nothing, so an absolute floor between
    // 1e-6 and 1e-4 has to apply.
    EXPECT_TRUE(Mathf::Approximately(0.0f, 1e-6f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-4f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 1.0f));
    EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 100.0f));
}

// The exact critically damped spring from rest: x(t) = target + (x0 - target) (1 + w t) e^(-w t),
// with w = 2 / smoothTime. The stepped approximation must follow it closely and never overshoot.
TEST(Mathf, SmoothDampFollowsCriticallyDampedSpring)
{
    const float smoothTime = 1.0f;
    const float dt = 0.1f;
    float value = 0.0f;
    float velocity = 0.0f;
    float previous = value;
    for (int step = 1; step <= 100; ++step) {
        value = Mathf::SmoothDamp(value, 10.0f, velocity, smoothTime, dt);
        const float t = step * dt;
        const float exact = 10.0f - 10.0f * (1.0f + 2.0f * t) * std::exp(-2.0f * t);
        // ASSERT stops at the first bad step, since later steps build on its value and velocity.
        ASSERT_NEAR(value, exact, 0.02f) << "at t = " << t;
        ASSERT_LE(value, 10.0f);
        ASSERT_GE(value, previous);
        previous = value;
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);
    EXPECT_NEAR(velocity, 0.0f, 1e-3f);
}

// The target is too far to reach in the time given, so the limit matters throughout. Speed is
// measured from the distance moved, at most 5 * 0.05 = 0.25 a step, not from the reported
// velocity.
TEST(Mathf, SmoothDampKeepsUnderMaxSpeed)
{
    float value = 0.0f;
    float velocity = 0.0f;
    for (int step = 0; step < 200; ++step) {
        const float before = value;
        value = Mathf::SmoothDamp(value, 100.0f, velocity, 0.5f, 0.05f, 5.0f);
        ASSERT_LE((value - before) / 0.05f, 5.0f + 1e-3f);
    }
    // Ten seconds at no more than 5 units per second.
    EXPECT_GT(value, 40.0f);
    EXPECT_LE(value, 50.0f);
}

// With a zero time step, a velocity worked out as distance over time would be 0 / 0. Both value
// and velocity must survive, at the target and away from it.
TEST(Mathf, SmoothDampWithoutTimeChangesNothing)
{
    float velocity = 0.0f;
    EXPECT_FLOAT_EQ(Mathf::SmoothDamp(3.0f, 3.0f, velocity, 0.2f, 0.0f), 3.0f);
    EXPECT_FLOAT_EQ(velocity, 0.0f);
    velocity = 2.0f;
    EXPECT_FLOAT_EQ(Mathf::SmoothDamp(1.0f, 3.0f, velocity, 0.2f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(velocity, 2.0f);
}

} // namespace
} // namespace engine
