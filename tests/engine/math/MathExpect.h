#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Tolerant comparisons for the maths tests, with failure messages in the types' own format.
namespace engine::test {

inline testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    const Vector3 d = actual - expected;
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << fmt::format("{:.6} is not within {} of {:.6}", actual, tolerance, expected);
}

inline testing::AssertionResult Near(Vector2 actual, Vector2 expected, float tolerance = 1e-4f)
{
    const Vector2 d = actual - expected;
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << fmt::format("{:.6} is not within {} of {:.6}", actual, tolerance, expected);
}

// Every component of angles is in [0, 360) and within tolerance of expected around the circle.
inline testing::AssertionResult SameAngles(const Vector3& angles, const Vector3& expected, float tolerance = 1e-2f)
{
    for (int i = 0; i < 3; ++i) {
        const bool inRange = angles[i] >= 0.0f && angles[i] < 360.0f;
        if (!inRange || std::fabs(Mathf::DeltaAngle(angles[i], expected[i])) > tolerance) {
            return testing::AssertionFailure()
                   << fmt::format("angles {:.4} differ from {:.4} (or leave [0, 360))", angles, expected);
        }
    }
    return testing::AssertionSuccess();
}

// The same rotation (q and -q are equal rotations), within tolerance degrees.
inline testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                             float toleranceDegrees = 1e-2f)
{
    const float angle = Quaternion::Angle(actual, expected);
    if (angle <= toleranceDegrees) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << fmt::format("{:.5} is {} degrees from {:.5}", actual, angle, expected);
}

inline testing::AssertionResult IsUnit(const Quaternion& q)
{
    const float length = std::sqrt(Quaternion::Dot(q, q));
    if (std::fabs(length - 1.0f) <= 1e-5f) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << fmt::format("{:.6} has length {}", q, length);
}

} // namespace engine::test

namespace engine {

// Readable values in gtest's own messages (parameter names, EXPECT_EQ).
inline void PrintTo(const Vector2& v, std::ostream* os) { *os << fmt::format("{:.4}", v); }
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << fmt::format("{:.4}", v); }
inline void PrintTo(const Quaternion& q, std::ostream* os) { *os << fmt::format("{:.4}", q); }

} // namespace engine
