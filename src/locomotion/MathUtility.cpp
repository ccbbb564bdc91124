/*
 * Rotates directions and quaternions into and out of a frame, and wraps and limits angles in
 * degrees. ClampAngle builds on ClampInnerAngle, so its comparisons work across the 0/360 seam.
 */
#include "src/locomotion/MathUtility.h"

#include <cmath>

namespace chase {

engine::Vector3 MathUtility::TransformDirection(const engine::Vector3& direction, const engine::Quaternion& rotation)
{
    return rotation * direction;
}

engine::Vector3 MathUtility::InverseTransformDirection(const engine::Vector3& direction,
                                                       const engine::Quaternion& rotation)
{
    return engine::Quaternion::Inverse(rotation) * direction;
}

engine::Quaternion MathUtility::InverseTransformQuaternion(const engine::Quaternion& worldRotation,
                                                           const engine::Quaternion& rotation)
{
    // The order matters: worldRotation times the result gives rotation back.
    return engine::Quaternion::Inverse(worldRotation) * rotation;
}

float MathUtility::ClampInnerAngle(float angle)
{
    if (angle < -180.0f) {
        angle += 360.0f;
    }
    if (angle > 180.0f) {
        angle -= 360.0f;
    }
    return angle;
}

float MathUtility::ClampAngle(float angle, float deltaAngle, float min, float max)
{
    if (min == max) {
        return min;
    }
    const float aboveMax = ClampInnerAngle(angle - max);
    const float belowMin = ClampInnerAngle(min - angle);
    const float target = angle + deltaAngle;
    // A tie goes to the upper limit. With limits -30 and 30, angle 350 and delta 5, the distances
    // are -20 below and -40 above, so the lower limit applies; the target 355 passes and is
    // returned unwrapped, not as -5.
    if (std::abs(belowMin) < std::abs(aboveMax)) {
        // Nearer the lower limit: the target may not pass below it.
        return ClampInnerAngle(min - target) <= 0.0f ? target : min;
    }
    return ClampInnerAngle(target - max) <= 0.0f ? target : max;
}

} // namespace chase
