/*
 * Holds the Vector3 functions for distances, limited steps, projections and angles. ProjectOnPlane
 * builds on Project, and SignedAngle on Angle.
 */
#include "engine/math/Vector3.h"

namespace engine {

float Vector3::Distance(const Vector3& a, const Vector3& b) { return (b - a).Magnitude(); }

Vector3 Vector3::ClampMagnitude(const Vector3& vector, float maxLength)
{
    const float sqrLength = vector.SqrMagnitude();
    // Comparing squares saves the root for vectors already short enough, and past this test
    // sqrLength is above zero, so the division below is defined.
    if (sqrLength <= maxLength * maxLength) {
        return vector;
    }
    return vector * (maxLength / std::sqrt(sqrLength));
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta)
{
    const Vector3 toTarget = target - current;
    const float sqrDistance = toTarget.SqrMagnitude();
    if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + toTarget * (maxDistanceDelta / std::sqrt(sqrDistance));
}

Vector3 Vector3::Project(const Vector3& vector, const Vector3& onNormal)
{
    const float sqrLength = onNormal.SqrMagnitude();
    if (sqrLength <= Mathf::Epsilon * Mathf::Epsilon) {
        return Zero();
    }
    // Dividing by the squared length lets onNormal have any length: (3, 4, 0) on (2, 0, 0) gives 6
    // / 4 = 1.5, hence (3, 0, 0).
    return onNormal * (Dot(vector, onNormal) / sqrLength);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal)
{
    // With a normal that has no direction Project gives zero, so vector comes back unchanged.
    return vector - Project(vector, planeNormal);
}

float Vector3::Angle(const Vector3& from, const Vector3& to)
{
    if (from.Magnitude() <= Mathf::Epsilon || to.Magnitude() <= Mathf::Epsilon) {
        return 0.0f;
    }
    // atan2 of (|cross|, dot) keeps its precision near 0 and 180 degrees, where acos does not.
    return std::atan2(Cross(from, to).Magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis)
{
    // The axis supplies only the sign, so its length does not scale the angle.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

} // namespace engine
