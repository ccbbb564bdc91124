/*
 * Checks the arithmetic and conventions of the 2D and 3D vector types with small inputs whose
 * results can be worked out by hand. Exact comparison covers results that should come back
 * unrounded, such as a zero vector or a target returned as it is; a tolerance covers those where a
 * root, a division or an arc function may round. The tests share no state, so they can run in any
 * order. Together they fix the axis directions, the sign of a turn and what zero-length input
 * yields.
 */
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include "tests/engine/math/MathExpect.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

using test::Near;

TEST(Vector3, NormalizedHasUnitLengthOrIsZero)
{
    // Length 5, so the components become 3/5 and 4/5.
    EXPECT_TRUE(Near(Vector3(3.0f, 0.0f, 4.0f).Normalized(), {0.6f, 0.0f, 0.8f}, 1e-6f));
    EXPECT_EQ(Vector3::Zero().Normalized(), Vector3::Zero());
    // A length of 1e-6 already counts as no direction: the result is exactly zero, not a unit
    // vector along x.
    EXPECT_EQ(Vector3(1e-6f, 0.0f, 0.0f).Normalized(), Vector3::Zero());
    EXPECT_TRUE(Near(Vector2(0.0f, -2.0f).Normalized(), {0.0f, -1.0f}, 1e-6f));
    EXPECT_EQ(Vector2::Zero().Normalized(), Vector2::Zero());
}

TEST(Vector3, CrossOfTheWorldAxes)
{
    struct Case {
        Vector3 a, b, expected;
    };
    // Up x Forward is (0,1,0) x (0,0,1) = (1,0,0), which is Right; swapping the operands flips the
    // sign. The last row gives 2 * 3 = 6 along z, so the product is not normalized.
    const Case cases[] = {
        {Vector3::Up(), Vector3::Forward(), Vector3::Right()},
        {Vector3::Forward(), Vector3::Up(), Vector3::Left()},
        {Vector3::Forward(), Vector3::Right(), Vector3::Up()},
        {Vector3::Right(), Vector3::Up(), Vector3::Forward()},
        {{2.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 6.0f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vector3::Cross(c.a, c.b), c.expected);
    }
}

TEST(Vector3, ClampMagnitudeShortensOnlyLongVectors)
{
    // The length 5 is cut to 2.5, which halves each component.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({3.0f, 0.0f, 4.0f}, 2.5f), {1.5f, 0.0f, 2.0f}, 1e-6f));
    // Below the limit the vector must come back unchanged, hence the exact comparison.
    EXPECT_EQ(Vector3::ClampMagnitude({3.0f, 0.0f, 4.0f}, 10.0f), Vector3(3.0f, 0.0f, 4.0f));
    // Length and limit are both zero here, so a plain limit / length would be 0/0 and give NaN.
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3::Zero(), 0.0f), Vector3::Zero());
    EXPECT_TRUE(Near(Vector2::ClampMagnitude({3.0f, 4.0f}, 1.0f), {0.6f, 0.8f}, 1e-6f));
}

TEST(Vector3, ProjectAndProjectOnPlane)
{
    const Vector3 v{1.0f, 2.0f, 3.0f};
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(v, Vector3::Up()), {1.0f, 0.0f, 3.0f}));
    // The normal's length does not matter.
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(v, {0.0f, -5.0f, 0.0f}), {1.0f, 0.0f, 3.0f}));
    // The dot product is 1 + 3 = 4 and the normal's squared length 2, so twice the normal is taken
    // away: (1 - 2, 2, 3 - 2).
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(v, {1.0f, 0.0f, 1.0f}), {-1.0f, 2.0f, 1.0f}));
    // Dot product 6 over squared length 4 gives 1.5 times the axis, which is (0, 0, 3).
    EXPECT_TRUE(Near(Vector3::Project(v, {0.0f, 0.0f, 2.0f}), {0.0f, 0.0f, 3.0f}));
    // A normal without direction projects nothing away.
    EXPECT_EQ(Vector3::Project(v, Vector3::Zero()), Vector3::Zero());
    EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::Zero()), v);
}

TEST(Vector3, AngleIsUnsignedDegrees)
{
    struct Case {
        Vector3 from, to;
        float expected;
    };
    const Case cases[] = {
        {Vector3::Forward(), Vector3::Right(), 90.0f},
        {Vector3::Forward(), Vector3::Left(), 90.0f},
        {Vector3::Forward(), Vector3::Back(), 180.0f},
        {Vector3::Forward(), {1.0f, 0.0f, 1.0f}, 45.0f},
        {{0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 0.5f}, 0.0f},
        // atan(0.001): small angles keep their precision.
        {Vector3::Forward(), {0.001f, 0.0f, 1.0f}, 0.0572958f},
        {Vector3::Zero(), Vector3::Right(), 0.0f},
    };
    // For the 0.001 rad row the cosine is about 1 - 5e-7, only a few float steps below 1, so an
    // arc cosine of it could miss by far more than 1e-5 degrees.
    for (const Case& c : cases) {
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.expected, 1e-5f) << fmt::format("{} to {}", c.from, c.to);
    }
    EXPECT_NEAR(Vector2::Angle({1.0f, 0.0f}, {0.0f, 2.0f}), 90.0f, 1e-5f);
    EXPECT_NEAR(Vector2::Angle({1.0f, 0.0f}, {-1.0f, 0.0f}), 180.0f, 1e-5f);
    EXPECT_NEAR(Vector2::Angle({1.0f, 1.0f}, {1.0f, -1.0f}), 90.0f, 1e-5f);
}

// Positive angles turn clockwise seen from the axis tip: yaw Forward to Right, pitch Forward to
// Down, roll Up to Left, as the rotations do.
TEST(Vector3, SignedAngleIsPositiveClockwiseAboutTheAxis)
{
    struct Case {
        Vector3 from, to, axis;
        float expected;
    };
    // The last row turns Forward towards Right like the first, but about Down instead of Up, so
    // the sign flips.
    const Case cases[] = {
        {Vector3::Forward(), Vector3::Right(), Vector3::Up(), 90.0f},
        {Vector3::Forward(), Vector3::Left(), Vector3::Up(), -90.0f},
        {Vector3::Forward(), Vector3::Down(), Vector3::Right(), 90.0f},
        {Vector3::Up(), Vector3::Left(), Vector3::Forward(), 90.0f},
        {Vector3::Up(), Vector3::Right(), Vector3::Forward(), -90.0f},
        {Vector3::Forward(), {1.0f, 0.0f, 1.0f}, Vector3::Down(), -45.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.expected, 1e-4f)
            << fmt::format("{} to {} about {}", c.from, c.to, c.axis);
    }
}

TEST(Vector3, MoveTowardsStopsAtTarget)
{
    const Vector3 target{10.0f, 0.0f, 0.0f};
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::Zero(), target, 3.0f), {3.0f, 0.0f, 0.0f}));
    // Only 1 is left and the step is 3, so the result is the target itself, without overshoot.
    EXPECT_EQ(Vector3::MoveTowards({9.0f, 0.0f, 0.0f}, target, 3.0f), target);
    EXPECT_EQ(Vector3::MoveTowards(target, target, 0.0f), target);
    EXPECT_TRUE(Near(Vector2::MoveTowards({0.0f, 0.0f}, {0.0f, 4.0f}, 1.0f), {0.0f, 1.0f}));
}

TEST(Vector3, ComponentHelpers)
{
    // With the dot product -1, v - 2 * dot * n is (1, -1 + 2, 0).
    EXPECT_EQ(Vector3::Reflect({1.0f, -1.0f, 0.0f}, Vector3::Up()), Vector3(1.0f, 1.0f, 0.0f));
    EXPECT_EQ(Vector3::Min({1.0f, 5.0f, -2.0f}, {3.0f, 4.0f, -1.0f}), Vector3(1.0f, 4.0f, -2.0f));
    EXPECT_EQ(Vector3::Max({1.0f, 5.0f, -2.0f}, {3.0f, 4.0f, -1.0f}), Vector3(3.0f, 5.0f, -1.0f));
    EXPECT_EQ(Vector3::Scale({1.0f, 2.0f, 3.0f}, {2.0f, 0.5f, -1.0f}), Vector3(2.0f, 1.0f, -3.0f));
    EXPECT_EQ(Vector3::Lerp({0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 6.0f}, 0.5f), Vector3(1.0f, 2.0f, 3.0f));
    // The factor 3 is clamped to 1; unclamped, the result would be (6, 12, 18).
    EXPECT_EQ(Vector3::Lerp({0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 6.0f}, 3.0f), Vector3(2.0f, 4.0f, 6.0f));
    EXPECT_FLOAT_EQ(Vector3::Distance({1.0f, 1.0f, 1.0f}, {1.0f, 4.0f, 5.0f}), 5.0f);
    EXPECT_EQ(Vector2(1.0f, 2.0f) * Vector2(3.0f, -1.0f), Vector2(3.0f, -2.0f));

    Vector3 v{1.0f, 2.0f, 3.0f};
    // Writing index 2 must reach z: 7 - 1 leaves 6.
    v[2] = 7.0f;
    v -= Vector3::One();
    EXPECT_EQ(v, Vector3(0.0f, 1.0f, 6.0f));
}

TEST(Vector3, IsFiniteRejectsInfinityAndNaN)
{
    EXPECT_TRUE(Vector3(1.0f, -2.0f, 3.0f).IsFinite());
    // The bad values sit in y and z, so a check that looks only at x would fail.
    EXPECT_FALSE(Vector3(0.0f, std::numeric_limits<float>::infinity(), 0.0f).IsFinite());
    EXPECT_FALSE(Vector3(0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()).IsFinite());
}

TEST(Vector3, FormatsWithTwoDecimalsOrAGivenPrecision)
{
    EXPECT_EQ(fmt::format("{}", Vector3(1.0f, 2.0f, 3.0f)), "(1.00, 2.00, 3.00)");
    EXPECT_EQ(fmt::format("{:.1}", Vector3(1.26f, -2.0f, 0.0f)), "(1.3, -2.0, 0.0)");
    EXPECT_EQ(fmt::format("{}", Vector2(0.5f, -1.0f)), "(0.50, -1.00)");
    // The trailing f of the format is accepted as well, and 0.4 rounds to 0.
    EXPECT_EQ(fmt::format("at {:.0f}", Vector2(0.4f, 2.0f)), "at (0, 2)");
}

} // namespace
} // namespace engine
