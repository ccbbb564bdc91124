/*
 * Holds the Vector2 functions that need a square root or an arctangent, testing for a zero or tiny
 * length before they divide by it.
 */
#include "engine/math/Vector2.h"

namespace engine {

Vector2 Vector2::Normalized() const
{
    const float length = Magnitude();
    return length > Mathf::Epsilon ? *this / length : Zero();
}

float Vector2::Distance(Vector2 a, Vector2 b) { return (b - a).Magnitude(); }

Vector2 Vector2::ClampMagnitude(Vector2 vector, float maxLength)
{
    const float sqrLength = vector.SqrMagnitude();
    if (sqrLength <= maxLength * maxLength) {
        return vector;
    }
    return vector * (maxLength / std::sqrt(sqrLength));
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta)
{
    const Vector2 toTarget = target - current;
    const float sqrDistance = toTarget.SqrMagnitude();
    // The step is squared only when it is not negative, since squaring would hide the sign; a
    // negative step thus moves current away from target.
    if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    // From (0, 0) to (3, 4) with step 2: 2 / 5 = 0.4, giving (1.2, 1.6).
    return current + toTarget * (maxDistanceDelta / std::sqrt(sqrDistance));
}

float Vector2::Angle(Vector2 from, Vector2 to)
{
    if (from.Magnitude() <= Mathf::Epsilon || to.Magnitude() <= Mathf::Epsilon) {
        return 0.0f;
    }
    // atan2 of (|cross|, dot) keeps its precision near 0 and 180 degrees, where acos does not.
    const float cross = from.x * to.y - from.y * to.x;
    return std::atan2(Mathf::Abs(cross), Dot(from, to)) * Mathf::Rad2Deg;
}

} // namespace engine
