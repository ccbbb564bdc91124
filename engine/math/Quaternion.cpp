#include "engine/math/Quaternion.h"

#include <cmath>

namespace engine {

namespace {

// Below this |cos(pitch)| the rotation looks straight up or down and yaw and roll turn about the
// same axis; float noise in a unit quaternion's matrix is about 3e-7, well under it.
constexpr float kGimbalCosine = 1e-5f;
// Above this dot product two unit quaternions are so close that slerp's sin(theta) loses
// precision; plain normalised interpolation is then exact enough.
constexpr float kSlerpLinearDot = 0.9995f;
// 1 + cos(angle) below this counts as opposite directions in FromToRotation (within ~0.08 deg).
constexpr float kOppositeDirections = 1e-6f;

Quaternion Scaled(const Quaternion& q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }

Quaternion Added(const Quaternion& a, const Quaternion& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

// A turn about a unit axis.
Quaternion UnitAxisRotation(float degrees, const Vector3& unitAxis)
{
    const float half = degrees * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(half)};
}

// The quaternion of an orthonormal basis: the rotation taking Right, Up, Forward onto r, u, f.
// Picks the largest of w, x, y, z to divide by, so that no branch loses precision.
Quaternion FromBasis(const Vector3& r, const Vector3& u, const Vector3& f)
{
    // Matrix element mRC is row R, column C; the columns are r, u, f.
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

float WrapDegrees(float radians) { return Mathf::Repeat(radians * Mathf::Rad2Deg, 360.0f); }

} // namespace

Quaternion Quaternion::Euler(float x, float y, float z)
{
    return UnitAxisRotation(y, Vector3::Up()) * UnitAxisRotation(x, Vector3::Right()) *
           UnitAxisRotation(z, Vector3::Forward());
}

Vector3 Quaternion::EulerAngles() const
{
    // With M = Ry(yaw) * Rx(pitch) * Rz(roll): m12 = -sin(pitch), (m02, m22) = cos(pitch) *
    // (sin(yaw), cos(yaw)), and (m10, m11) = cos(pitch) * (sin(roll), cos(roll)).
    const Quaternion q = Normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    const float m00 = 1.0f - 2.0f * (yy + zz);
    const float m01 = 2.0f * (xy - wz);
    const float m02 = 2.0f * (xz + wy);
    const float m12 = 2.0f * (yz - wx);
    const float m20 = 2.0f * (xz - wy);
    const float m21 = 2.0f * (yz + wx);
    const float m22 = 1.0f - 2.0f * (xx + yy);

    const float cosPitch = std::hypot(m02, m22);
    const float pitch = std::atan2(-m12, cosPitch);
    if (cosPitch < kGimbalCosine) {
        // Straight up or down: M = Ry(yaw) * Rx(+-90), whose first column is (cos yaw, 0, -sin yaw).
        return {WrapDegrees(pitch), WrapDegrees(std::atan2(-m20, m00)), 0.0f};
    }
    const float yaw = std::atan2(m02, m22);
    // The roll from Ry(-yaw) * M = Rx(pitch) * Rz(roll), whose first row is (cos roll, -sin roll, 0).
    // Taking the yaw out first keeps roll consistent with it even when the pitch is near 90.
    const float sinYaw = m02 / cosPitch;
    const float cosYaw = m22 / cosPitch;
    const float roll = std::atan2(sinYaw * m21 - cosYaw * m01, cosYaw * m00 - sinYaw * m20);
    return {WrapDegrees(pitch), WrapDegrees(yaw), WrapDegrees(roll)};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis)
{
    const Vector3 unitAxis = axis.Normalized();
    if (unitAxis == Vector3::Zero()) {
        return Identity();
    }
    return UnitAxisRotation(angle, unitAxis);
}

Quaternion Quaternion::AngleAxisUnit(float angle, const Vector3& unitAxis) { return UnitAxisRotation(angle, unitAxis); }

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const
{
    Quaternion q = Normalized();
    if (q.w < 0.0f) {
        q = Scaled(q, -1.0f);
    }
    const Vector3 vectorPart{q.x, q.y, q.z};
    const float sinHalf = vectorPart.Magnitude();
    angle = 2.0f * std::atan2(sinHalf, q.w) * Mathf::Rad2Deg;
    axis = sinHalf > 0.0f ? vectorPart / sinHalf : Vector3::Right();
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up)
{
    const Vector3 f = forward.Normalized();
    if (f == Vector3::Zero()) {
        return Identity();
    }
    const Vector3 side = Vector3::Cross(up.Normalized(), f);
    if (side.Magnitude() <= Mathf::Epsilon) {
        return FromToRotation(Vector3::Forward(), f);
    }
    const Vector3 r = side.Normalized();
    return FromBasis(r, Vector3::Cross(f, r), f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to)
{
    return FromToUnitRotation(from.Normalized(), to.Normalized());
}

Quaternion Quaternion::FromToUnitRotation(const Vector3& a, const Vector3& b)
{
    if (a == Vector3::Zero() || b == Vector3::Zero()) {
        return Identity();
    }
    const float onePlusCos = 1.0f + Vector3::Dot(a, b);
    if (onePlusCos < kOppositeDirections) {
        Vector3 axis = Vector3::ProjectOnPlane(Vector3::Up(), a).Normalized();
        if (axis == Vector3::Zero()) {
            axis = Vector3::ProjectOnPlane(Vector3::Right(), a).Normalized();
        }
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // (a x b, 1 + a.b) is the turn by the angle between them, at twice the unit length.
    const Vector3 c = Vector3::Cross(a, b);
    return Quaternion{c.x, c.y, c.z, onePlusCos}.Normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t)
{
    float cosTheta = Dot(a, b);
    // q and -q are the same rotation; interpolating towards the nearer one takes the short way.
    const Quaternion target = cosTheta < 0.0f ? Scaled(b, -1.0f) : b;
    cosTheta = Mathf::Abs(cosTheta);
    if (cosTheta > kSlerpLinearDot) {
        return Added(Scaled(a, 1.0f - t), Scaled(target, t)).Normalized();
    }
    const float theta = std::acos(cosTheta);
    const float sinTheta = std::sin(theta);
    const float weightA = std::sin((1.0f - t) * theta) / sinTheta;
    const float weightB = std::sin(t * theta) / sinTheta;
    return Added(Scaled(a, weightA), Scaled(target, weightB)).Normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t)
{
    t = Mathf::Clamp01(t);
    const Quaternion target = Dot(a, b) < 0.0f ? Scaled(b, -1.0f) : b;
    return Added(Scaled(a, 1.0f - t), Scaled(target, t)).Normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta)
{
    const float angle = Angle(from, to);
    if (angle == 0.0f) {
        return to;
    }
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Inverse(const Quaternion& rotation)
{
    const float sqrLength = Dot(rotation, rotation);
    if (sqrLength <= Mathf::Epsilon * Mathf::Epsilon) {
        return Identity();
    }
    const float s = 1.0f / sqrLength;
    return {-rotation.x * s, -rotation.y * s, -rotation.z * s, rotation.w * s};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b)
{
    // The turn from a to b is a^-1 * b; its half angle comes from atan2, which stays precise for
    // small angles where acos of the dot product would not.
    const Quaternion delta = Inverse(a) * b;
    const float sinHalf = Vector3{delta.x, delta.y, delta.z}.Magnitude();
    return 2.0f * std::atan2(sinHalf, Mathf::Abs(delta.w)) * Mathf::Rad2Deg;
}

} // namespace engine
