#pragma once

#include "engine/math/FormatSupport.h"
#include "engine/math/Mathf.h"

#include <cassert>
#include <cmath>

namespace engine {

// A 3D vector of floats: positions (metres), directions, velocities, Euler angles (degrees).
// World axes: X right, Y up, Z forward (left-handed).
struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }

    // Component by index: 0 is x, 1 is y, 2 is z.
    constexpr float& operator[](int index)
    {
        assert(index >= 0 && index < 3);
        return index == 0 ? x : (index == 1 ? y : z);
    }
    constexpr float operator[](int index) const
    {
        assert(index >= 0 && index < 3);
        return index == 0 ? x : (index == 1 ? y : z);
    }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit length in the same direction; zero when the length is at most Mathf::Epsilon.
    Vector3 Normalized() const;
    // False when any component is infinite or NaN.
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    constexpr Vector3& operator+=(const Vector3& other);
    constexpr Vector3& operator-=(const Vector3& other);
    constexpr Vector3& operator*=(float scalar);
    constexpr Vector3& operator/=(float scalar);

    friend constexpr bool operator==(const Vector3&, const Vector3&) = default;

    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The usual component formula: Cross(Up, Forward) is Right, Cross(Forward, Right) is Up.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b);
    static float Distance(const Vector3& a, const Vector3& b);
    // Component-wise product.
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b);
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b);
    // t is clamped to [0, 1].
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
    // The vector, shortened to maxLength if it is longer.
    static Vector3 ClampMagnitude(const Vector3& vector, float maxLength);
    // Moves current towards target by at most maxDistanceDelta, never past it.
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
    // The part of vector along onNormal (any length); zero when onNormal has no direction.
    static Vector3 Project(const Vector3& vector, const Vector3& onNormal);
    // The part of vector in the plane through the origin with the given normal (any length).
    static Vector3 ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal);
    // inDirection mirrored off the plane with the given unit normal.
    static constexpr Vector3 Reflect(const Vector3& inDirection, const Vector3& normal);
    // Unsigned angle between the two, in degrees [0, 180]; 0 when either has no direction.
    static float Angle(const Vector3& from, const Vector3& to);
    // Angle from `from` to `to` in degrees [-180, 180], positive when the turn is clockwise seen
    // from the tip of axis looking down it (SignedAngle(Forward, Right, Up) is +90).
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
};

constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(const Vector3& v) { return {-v.x, -v.y, -v.z}; }
constexpr Vector3 operator*(const Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vector3 operator*(float s, const Vector3& v) { return {v.x * s, v.y * s, v.z * s}; }
constexpr Vector3 operator/(const Vector3& v, float s) { return {v.x / s, v.y / s, v.z / s}; }

// Inline: normalising is in every hot loop of the engine (poses, sweeps, steering).
inline Vector3 Vector3::Normalized() const
{
    const float length = Magnitude();
    return length > Mathf::Epsilon ? *this / length : Zero();
}

constexpr Vector3& Vector3::operator+=(const Vector3& other) { return *this = *this + other; }
constexpr Vector3& Vector3::operator-=(const Vector3& other) { return *this = *this - other; }
constexpr Vector3& Vector3::operator*=(float scalar) { return *this = *this * scalar; }
constexpr Vector3& Vector3::operator/=(float scalar) { return *this = *this / scalar; }

constexpr Vector3 Vector3::Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr Vector3 Vector3::Min(const Vector3& a, const Vector3& b)
{
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
}

constexpr Vector3 Vector3::Max(const Vector3& a, const Vector3& b)
{
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
}

constexpr Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t)
{
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

constexpr Vector3 Vector3::LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

constexpr Vector3 Vector3::Reflect(const Vector3& inDirection, const Vector3& normal)
{
    return inDirection - 2.0f * Dot(normal, inDirection) * normal;
}

} // namespace engine

template <>
struct fmt::formatter<engine::Vector3> : engine::detail::ComponentFormat {
    template <typename FormatContext>
    auto format(const engine::Vector3& v, FormatContext& ctx) const -> decltype(ctx.out())
    {
        return fmt::format_to(ctx.out(), "({:.{}f}, {:.{}f}, {:.{}f})", v.x, m_Precision, v.y, m_Precision, v.z,
                              m_Precision);
    }
};
