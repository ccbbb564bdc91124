#pragma once

#include "engine/math/FormatSupport.h"
#include "engine/math/Vector3.h"

namespace engine {

// A rotation as a unit quaternion (x, y, z vector part, w scalar part). Angles are in degrees;
// a positive angle about an axis turns clockwise seen from the axis tip looking down it, so yaw
// about Up turns Forward towards Right and pitch about Right turns Forward towards Down.
// Rotations built here are unit length; combine them freely and renormalise (Normalized) after
// long chains.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Roll z about Forward first, then pitch x about Right, then yaw y about Up:
    // Euler(x, y, z) == AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward).
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // The Euler angles of this rotation, each in [0, 360). Pitch is read within [-90, 90] (so as
    // 0..90 or 270..360); looking straight up or down, the roll is 0 and the yaw carries the turn.
    Vector3 EulerAngles() const;

    // A turn of angle degrees about axis (any length); the identity when axis has no direction.
    static Quaternion AngleAxis(float angle, const Vector3& axis);
    // AngleAxis about an axis that is unit length already (as Vector3::Normalized gives it, or a
    // constant such as Right): the same turn, without normalising the axis again.
    static Quaternion AngleAxisUnit(float angle, const Vector3& unitAxis);
    // The inverse of AngleAxis, with angle in [0, 180]; the identity gives 0 about Right.
    void ToAngleAxis(float& angle, Vector3& axis) const;

    // The rotation that turns Forward onto forward and Up as close to up as it can go. A forward
    // without direction gives the identity; a forward along up gives the shortest turn from
    // Forward (FromToRotation).
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up());
    // The shortest turn taking the direction of from onto the direction of to. Opposite directions
    // turn 180 degrees about the axis nearest to Up (a yaw when possible); the identity when
    // either has no direction.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    // FromToRotation of directions normalised already (each as Vector3::Normalized gives it, zero
    // for no direction): the same turn, for callers that keep a normalised direction at hand.
    static Quaternion FromToUnitRotation(const Vector3& from, const Vector3& to);

    // Spherical interpolation along the shorter way round; t is clamped to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    // As Slerp, extrapolating beyond [0, 1].
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Component interpolation along the shorter way round, normalised; t is clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    // Turns from towards to by at most maxDegreesDelta, never past it.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

    // The opposite rotation (for a unit quaternion, the conjugate).
    static Quaternion Inverse(const Quaternion& rotation);
    static constexpr float Dot(const Quaternion& a, const Quaternion& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // The angle of the turn from a to b, in degrees [0, 180].
    static float Angle(const Quaternion& a, const Quaternion& b);

    // Unit length; the identity when the length is at most Mathf::Epsilon.
    Quaternion Normalized() const;

    constexpr Quaternion& operator*=(const Quaternion& other);

    // Exact component comparison: q and -q are the same rotation but compare unequal.
    friend constexpr bool operator==(const Quaternion&, const Quaternion&) = default;
};

// The rotation b followed by a (Hamilton product).
constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// v rotated by the unit quaternion q (q * v * q^-1).
constexpr Vector3 operator*(const Quaternion& q, const Vector3& v)
{
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
}

constexpr Quaternion& Quaternion::operator*=(const Quaternion& other) { return *this = *this * other; }

// Inline: every rotation a transform is given is normalised.
inline Quaternion Quaternion::Normalized() const
{
    const float length = std::sqrt(Dot(*this, *this));
    if (length <= Mathf::Epsilon) {
        return Identity();
    }
    const float scale = 1.0f / length;
    return {x * scale, y * scale, z * scale, w * scale};
}

} // namespace engine

template <>
struct fmt::formatter<engine::Quaternion> : engine::detail::ComponentFormat {
    template <typename FormatContext>
    auto format(const engine::Quaternion& q, FormatContext& ctx) const -> decltype(ctx.out())
    {
        return fmt::format_to(ctx.out(), "({:.{}f}, {:.{}f}, {:.{}f}, {:.{}f})", q.x, m_Precision, q.y, m_Precision,
                              q.z, m_Precision, q.w, m_Precision);
    }
};
