#include "engine/math/GlmConvert.h"
#include "engine/math/Quaternion.h"

#include "tests/engine/math/MathExpect.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

using test::IsUnit;
using test::Near;
using test::SameAngles;
using test::SameRotation;

constexpr float kHalfSqrt2 = 0.70710678f;

Quaternion Yaw(float degrees) { return Quaternion::Euler(0.0f, degrees, 0.0f); }

// Each row is worked out by turning the vector by hand: roll about Forward, then pitch about
// Right, then yaw about Up, each clockwise seen from the axis tip.
TEST(Quaternion, EulerTurnsBasisVectors)
{
    struct Case {
        Vector3 euler, vector, expected;
    };
    const Case cases[] = {
        {{0.0f, 90.0f, 0.0f}, Vector3::Forward(), Vector3::Right()},
        {{0.0f, 90.0f, 0.0f}, Vector3::Right(), Vector3::Back()},
        {{0.0f, -90.0f, 0.0f}, Vector3::Forward(), Vector3::Left()},
        {{0.0f, 180.0f, 0.0f}, Vector3::Forward(), Vector3::Back()},
        {{90.0f, 0.0f, 0.0f}, Vector3::Forward(), Vector3::Down()},
        {{90.0f, 0.0f, 0.0f}, Vector3::Up(), Vector3::Forward()},
        {{-90.0f, 0.0f, 0.0f}, Vector3::Forward(), Vector3::Up()},
        {{45.0f, 0.0f, 0.0f}, Vector3::Forward(), {0.0f, -kHalfSqrt2, kHalfSqrt2}},
        {{0.0f, 0.0f, 90.0f}, Vector3::Up(), Vector3::Left()},
        {{0.0f, 0.0f, 90.0f}, Vector3::Right(), Vector3::Up()},
        {{0.0f, 0.0f, 90.0f}, Vector3::Forward(), Vector3::Forward()},
        // The order matters: pitch then yaw takes Up to Forward to Right (yaw first would give Forward).
        {{90.0f, 90.0f, 0.0f}, Vector3::Up(), Vector3::Right()},
        // Roll then yaw takes Up to Left to Forward (yaw first would give Left).
        {{0.0f, 90.0f, 90.0f}, Vector3::Up(), Vector3::Forward()},
        // Pitch 30 down then yaw 90 right.
        {{30.0f, 90.0f, 0.0f}, Vector3::Forward(), {0.8660254f, -0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::Euler(c.euler);
        EXPECT_TRUE(Near(q * c.vector, c.expected)) << fmt::format("Euler{} * {}", c.euler, c.vector);
        EXPECT_TRUE(IsUnit(q));
    }
}

TEST(Quaternion, EulerAnglesReadBackInZeroTo360)
{
    struct Case {
        Vector3 euler, expected;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{10.0f, 20.0f, 30.0f}, {10.0f, 20.0f, 30.0f}},
        {{-10.0f, -20.0f, -30.0f}, {350.0f, 340.0f, 330.0f}},
        {{45.0f, 370.0f, 0.0f}, {45.0f, 10.0f, 0.0f}},
        {{0.0f, 359.5f, 0.0f}, {0.0f, 359.5f, 0.0f}},
        {{89.0f, 45.0f, 10.0f}, {89.0f, 45.0f, 10.0f}},
        {{-89.0f, 200.0f, -5.0f}, {271.0f, 200.0f, 355.0f}},
        {{30.0f, 180.0f, 180.0f}, {30.0f, 180.0f, 180.0f}},
        // Pitch past 90 reads back as the equal rotation with pitch inside [-90, 90].
        {{120.0f, 0.0f, 0.0f}, {60.0f, 180.0f, 180.0f}},
        // Straight down or up: the roll folds into the yaw (yaw - roll down, yaw + roll up).
        {{90.0f, 30.0f, 0.0f}, {90.0f, 30.0f, 0.0f}},
        {{90.0f, 30.0f, 20.0f}, {90.0f, 10.0f, 0.0f}},
        {{-90.0f, 30.0f, 20.0f}, {270.0f, 50.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::Euler(c.euler);
        const Vector3 angles = q.EulerAngles();
        EXPECT_TRUE(SameAngles(angles, c.expected)) << fmt::format("Euler{}", c.euler);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(angles), q)) << fmt::format("Euler{}", c.euler);
    }
}

// Near straight down the yaw and roll are ill-conditioned separately; together they must still
// rebuild the rotation.
TEST(Quaternion, EulerAnglesRebuildTheRotationNearStraightDown)
{
    const float pitches[] = {89.9f, 89.99f, 89.999f, 89.9999f, 90.0f, -89.999f};
    for (float pitch : pitches) {
        const Quaternion q = Quaternion::Euler(pitch, 123.0f, 40.0f);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(q.EulerAngles()), q, 0.02f)) << "pitch " << pitch;
    }
}

TEST(Quaternion, AngleAxisAndBack)
{
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90.0f, {0.0f, 2.0f, 0.0f}), Yaw(90.0f)));
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(-30.0f, Vector3::Right()), Quaternion::Euler(-30.0f, 0.0f, 0.0f)));
    EXPECT_EQ(Quaternion::AngleAxis(45.0f, Vector3::Zero()), Quaternion::Identity());

    float angle = 0.0f;
    Vector3 axis;
    Quaternion::AngleAxis(270.0f, Vector3::Up()).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 90.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3::Down()));
    Quaternion::Identity().ToAngleAxis(angle, axis);
    EXPECT_FLOAT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, Vector3::Right());
}

TEST(Quaternion, ProductAppliesTheRightFactorFirst)
{
    const Quaternion a = Quaternion::Euler(30.0f, 40.0f, 50.0f);
    const Quaternion b = Quaternion::Euler(-70.0f, 10.0f, 200.0f);
    const Vector3 v{0.3f, -1.2f, 2.0f};
    EXPECT_TRUE(Near((a * b) * v, a * (b * v)));
    // Yaw 90 after pitch 90: Forward goes Down, and Down stays Down under the yaw.
    EXPECT_TRUE(Near((Yaw(90.0f) * Quaternion::Euler(90.0f, 0.0f, 0.0f)) * Vector3::Forward(), Vector3::Down()));
    Quaternion c = a;
    c *= b;
    EXPECT_EQ(c, a * b);
}

TEST(Quaternion, LookRotation)
{
    struct Case {
        Vector3 forward, up;
        Vector3 expectedEuler;
    };
    const Case cases[] = {
        {Vector3::Forward(), Vector3::Up(), {0.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 5.0f}, Vector3::Up(), {0.0f, 0.0f, 0.0f}},
        {Vector3::Right(), Vector3::Up(), {0.0f, 90.0f, 0.0f}},
        {Vector3::Back(), Vector3::Up(), {0.0f, 180.0f, 0.0f}},
        {{1.0f, 0.0f, 1.0f}, Vector3::Up(), {0.0f, 45.0f, 0.0f}},
        {{-1.0f, 0.0f, 1.0f}, Vector3::Up(), {0.0f, 315.0f, 0.0f}},
        {{0.0f, -1.0f, 1.0f}, Vector3::Up(), {45.0f, 0.0f, 0.0f}},
        {{0.0f, 1.0f, -1.0f}, Vector3::Up(), {315.0f, 180.0f, 0.0f}},
        // Up is only a hint: it is made perpendicular to forward.
        {Vector3::Forward(), {0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
        {Vector3::Forward(), {0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        // Up as Right rolls 90 degrees anticlockwise (roll -90).
        {Vector3::Forward(), Vector3::Right(), {0.0f, 0.0f, 270.0f}},
        {Vector3::Forward(), Vector3::Down(), {0.0f, 0.0f, 180.0f}},
        // Forward along up: the shortest turn from Forward, pitching straight down or up.
        {Vector3::Down(), Vector3::Up(), {90.0f, 0.0f, 0.0f}},
        {Vector3::Up(), Vector3::Up(), {270.0f, 0.0f, 0.0f}},
        {Vector3::Up(), Vector3::Zero(), {270.0f, 0.0f, 0.0f}},
        // Without a forward there is nothing to look along.
        {Vector3::Zero(), Vector3::Up(), {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        EXPECT_TRUE(IsUnit(q)) << fmt::format("LookRotation({}, {})", c.forward, c.up);
        EXPECT_TRUE(SameRotation(q, Quaternion::Euler(c.expectedEuler)))
            << fmt::format("LookRotation({}, {})", c.forward, c.up);
        if (c.forward != Vector3::Zero()) {
            EXPECT_TRUE(Near(q * Vector3::Forward(), c.forward.Normalized()));
        }
    }
}

TEST(Quaternion, LookRotationKeepsUpAsCloseAsItCan)
{
    const Vector3 forward = Vector3(1.0f, -2.0f, 3.0f).Normalized();
    const Vector3 up = Vector3(0.2f, 1.0f, 0.1f);
    const Quaternion q = Quaternion::LookRotation(forward, up);
    EXPECT_TRUE(Near(q * Vector3::Forward(), forward));
    EXPECT_TRUE(Near(q * Vector3::Up(), Vector3::ProjectOnPlane(up, forward).Normalized()));
}

TEST(Quaternion, FromToRotationTakesTheShortestTurn)
{
    struct Case {
        Vector3 from, to;
    };
    const Case cases[] = {
        {Vector3::Forward(), Vector3::Right()},
        {Vector3::Up(), {1.0f, 1.0f, 0.0f}},
        {{0.0f, 0.0f, 2.0f}, {0.0f, -3.0f, 0.0f}},
        {{1.0f, 2.0f, 3.0f}, {-3.0f, 0.5f, 1.0f}},
        {Vector3::Right(), Vector3::Right()},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized())) << fmt::format("{} to {}", c.from, c.to);
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), Vector3::Angle(c.from, c.to), 1e-2f);
    }
}

TEST(Quaternion, FromToRotationOfOppositeDirections)
{
    // Forward to Back is a half turn of yaw: Up stays Up.
    const Quaternion turn = Quaternion::FromToRotation(Vector3::Forward(), Vector3::Back());
    EXPECT_TRUE(Near(turn * Vector3::Forward(), Vector3::Back()));
    EXPECT_TRUE(Near(turn * Vector3::Up(), Vector3::Up()));
    // Up to Down cannot be a yaw; it is a half turn about Right.
    const Quaternion flip = Quaternion::FromToRotation(Vector3::Up(), Vector3::Down());
    EXPECT_TRUE(Near(flip * Vector3::Up(), Vector3::Down()));
    EXPECT_TRUE(Near(flip * Vector3::Right(), Vector3::Right()));
    EXPECT_TRUE(IsUnit(flip));
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()), Quaternion::Identity());
}

// The variants for directions normalised already give the same bits as the normalising calls
// (callers keep a normalised direction to save the work, and must not change a result by it).
TEST(Quaternion, UnitVariantsMatchTheNormalisingOnesExactly)
{
    const Vector3 directions[] = {Vector3::Right(), Vector3::Up(), Vector3::Forward(), Vector3::Back(),
                                  {1.0f, 2.0f, 3.0f}, {-3.0f, 0.5f, 1.0f}, {0.0f, -1e-3f, 2.0f}, Vector3::Zero()};
    for (const Vector3& from : directions) {
        for (const Vector3& to : directions) {
            EXPECT_EQ(Quaternion::FromToUnitRotation(from.Normalized(), to.Normalized()),
                      Quaternion::FromToRotation(from, to))
                << fmt::format("{} to {}", from, to);
        }
    }
    // The unit axes are their own normalised values.
    for (const float angle : {-180.0f, -33.3f, 0.0f, 12.5f, 90.0f, 271.0f}) {
        for (const Vector3& axis : {Vector3::Right(), Vector3::Up(), Vector3::Forward()}) {
            EXPECT_EQ(Quaternion::AngleAxisUnit(angle, axis), Quaternion::AngleAxis(angle, axis));
        }
    }
}

TEST(Quaternion, SlerpInterpolatesAtConstantSpeedTheShortWay)
{
    const Quaternion a = Quaternion::Identity();
    const Quaternion b = Yaw(120.0f);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.0f), a, 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1.0f), b, 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Yaw(60.0f)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Yaw(30.0f)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 3.0f), b));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1.0f), a));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, Yaw(90.0f), 2.0f), Yaw(180.0f)));
    // From 10 to 350 the short way passes 0, not 180; -q is the same rotation as q.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Yaw(10.0f), Yaw(350.0f), 0.5f), Quaternion::Identity()));
    const Quaternion negated{-b.x, -b.y, -b.z, -b.w};
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negated, 0.5f), Yaw(60.0f)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(Yaw(10.0f), Yaw(350.0f), 0.5f), Quaternion::Identity()));
    EXPECT_TRUE(IsUnit(Quaternion::Lerp(a, b, 0.3f)));
    // Nearly equal rotations interpolate without dividing by a vanishing sine.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Yaw(1.0f), Yaw(1.001f), 0.5f), Yaw(1.0005f), 1e-3f));
}

TEST(Quaternion, InverseUndoesTheRotation)
{
    const Quaternion q = Quaternion::Euler(20.0f, -75.0f, 130.0f);
    const Vector3 v{1.0f, 2.0f, -3.0f};
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::Identity(), 1e-3f));
    EXPECT_TRUE(Near(Quaternion::Inverse(Yaw(90.0f)) * Vector3::Right(), Vector3::Forward()));
    // For a non-unit quaternion the inverse divides by the squared length.
    EXPECT_EQ(Quaternion::Inverse({0.0f, 0.0f, 0.0f, 2.0f}), Quaternion(-0.0f, -0.0f, -0.0f, 0.5f));
}

TEST(Quaternion, AngleBetweenRotations)
{
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Yaw(90.0f)), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Yaw(10.0f), Yaw(350.0f)), 20.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Yaw(0.0f), Yaw(180.0f)), 180.0f, 1e-3f);
    const Quaternion q = Quaternion::Euler(10.0f, 20.0f, 30.0f);
    EXPECT_NEAR(Quaternion::Angle(q, {-q.x, -q.y, -q.z, -q.w}), 0.0f, 1e-3f);
    // Small angles keep their precision.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Yaw(0.01f)), 0.01f, 1e-4f);
}

TEST(Quaternion, RotateTowardsStepsAndStops)
{
    const Quaternion to = Yaw(90.0f);
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::Identity(), to, 30.0f), Yaw(30.0f)));
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::Identity(), to, 120.0f), to, 1e-3f));
    EXPECT_EQ(Quaternion::RotateTowards(to, to, 5.0f), to);
}

TEST(Quaternion, NormalizedFallsBackToIdentity)
{
    EXPECT_EQ(Quaternion(0.0f, 2.0f, 0.0f, 0.0f).Normalized(), Quaternion(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Quaternion(0.0f, 0.0f, 0.0f, 0.0f).Normalized(), Quaternion::Identity());
}

TEST(Quaternion, FormatsAllFourComponents)
{
    EXPECT_EQ(fmt::format("{}", Quaternion::Identity()), "(0.00, 0.00, 0.00, 1.00)");
    EXPECT_EQ(fmt::format("{:.3}", Quaternion(0.5f, -0.5f, 0.5f, 0.5f)), "(0.500, -0.500, 0.500, 0.500)");
}

// glm stores a quaternion as x, y, z, w but its constructor takes w first: the conversions must
// agree with glm about what a rotation does.
TEST(GlmConvert, RotationsAgreeWithGlm)
{
    const Quaternion q = Quaternion::Euler(25.0f, 70.0f, -40.0f);
    const Vector3 v{0.5f, -1.0f, 2.0f};
    EXPECT_TRUE(Near(FromGlm(ToGlm(q) * ToGlm(v)), q * v));
    const glm::quat yaw = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(SameRotation(FromGlm(yaw), Yaw(90.0f)));
    EXPECT_EQ(FromGlm(ToGlm(q)), q);
    EXPECT_EQ(FromGlm(ToGlm(Vector2(1.0f, 2.0f))), Vector2(1.0f, 2.0f));
}

} // namespace
} // namespace engine
