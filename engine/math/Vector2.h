#pragma once

#include "engine/math/FormatSupport.h"
#include "engine/math/Mathf.h"

#include <cassert>
#include <cmath>

namespace engine {

// A 2D vector of floats: screen and stick input, look deltas, (x, z) on the ground plane.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }
    static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 Right() { return {1.0f, 0.0f}; }

    // Component by index: 0 is x, 1 is y.
    constexpr float& operator[](int index)
    {
        assert(index >= 0 && index < 2);
        return index == 0 ? x : y;
    }
    constexpr float operator[](int index) const
    {
        assert(index >= 0 && index < 2);
        return index == 0 ? x : y;
    }

    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit length in the same direction; zero when the length is at most Mathf::Epsilon.
    Vector2 Normalized() const;

    constexpr Vector2& operator+=(Vector2 other);
    constexpr Vector2& operator-=(Vector2 other);
    constexpr Vector2& operator*=(float scalar);
    constexpr Vector2& operator/=(float scalar);

    friend constexpr bool operator==(const Vector2&, const Vector2&) = default;

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b);
    // Component-wise product.
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // t is clamped to [0, 1].
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t);
    // The vector, shortened to maxLength if it is longer.
    static Vector2 ClampMagnitude(Vector2 vector, float maxLength);
    // Moves current towards target by at most maxDistanceDelta, never past it.
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
    // Unsigned angle between the two, in degrees [0, 180]; 0 when either has no direction.
    static float Angle(Vector2 from, Vector2 to);
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(Vector2 v) { return {-v.x, -v.y}; }
constexpr Vector2 operator*(Vector2 v, float s) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator*(float s, Vector2 v) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator/(Vector2 v, float s) { return {v.x / s, v.y / s}; }
// Component-wise, as for scaling input axes.
constexpr Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
constexpr Vector2 operator/(Vector2 a, Vector2 b) { return {a.x / b.x, a.y / b.y}; }

constexpr Vector2& Vector2::operator+=(Vector2 other) { return *this = *this + other; }
constexpr Vector2& Vector2::operator-=(Vector2 other) { return *this = *this - other; }
constexpr Vector2& Vector2::operator*=(float scalar) { return *this = *this * scalar; }
constexpr Vector2& Vector2::operator/=(float scalar) { return *this = *this / scalar; }

constexpr Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
constexpr Vector2 Vector2::LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }

} // namespace engine

template <>
struct fmt::formatter<engine::Vector2> : engine::detail::ComponentFormat {
    template <typename FormatContext>
    auto format(const engine::Vector2& v, FormatContext& ctx) const -> decltype(ctx.out())
    {
        return fmt::format_to(ctx.out(), "({:.{}f}, {:.{}f})", v.x, m_Precision, v.y, m_Precision);
    }
};
