#pragma once

#include <cmath>
#include <limits>

// Scalar helpers shared by the vector and rotation types. Angles are in degrees throughout.
namespace engine::Mathf {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
// The length below which a vector has no usable direction (Normalized gives zero, AngleAxis and
// LookRotation give the identity), and the tolerance of Approximately.
inline constexpr float Epsilon = 1e-5f;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

constexpr float Abs(float value) { return value < 0.0f ? -value : value; }
constexpr float Min(float a, float b) { return a < b ? a : b; }
constexpr float Max(float a, float b) { return a > b ? a : b; }

constexpr float Clamp(float value, float min, float max)
{
    return value < min ? min : (value > max ? max : value);
}

constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

// 1 for zero and positive values, -1 for negative ones.
constexpr float Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

// a at t = 0, b at t = 1; t is clamped to [0, 1].
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
constexpr float InverseLerp(float a, float b, float value)
{
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

// Moves current towards target by at most maxDelta, never past it.
constexpr float MoveTowards(float current, float target, float maxDelta)
{
    if (Abs(target - current) <= maxDelta) {
        return target;
    }
    return current + Sign(target - current) * maxDelta;
}

// Equal within Epsilon, relative to the larger magnitude once that exceeds 1.
constexpr bool Approximately(float a, float b)
{
    return Abs(b - a) <= Epsilon * Max(1.0f, Max(Abs(a), Abs(b)));
}

// Wraps t into [0, length); length must be positive.
inline float Repeat(float t, float length)
{
    const float wrapped = t - std::floor(t / length) * length;
    // Rounding can land exactly on length (for t slightly below a multiple); that is the start.
    return wrapped >= length ? 0.0f : Clamp(wrapped, 0.0f, length);
}

// The shortest signed turn from current to target, in (-180, 180].
inline float DeltaAngle(float current, float target)
{
    const float delta = Repeat(target - current, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
}

// MoveTowards for angles: turns the short way round and lands exactly on target.
inline float MoveTowardsAngle(float current, float target, float maxDelta)
{
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) {
        return target;
    }
    return MoveTowards(current, current + delta, maxDelta);
}

// Lerp for angles: interpolates along the short way round; t is clamped to [0, 1]. The result is
// not wrapped (LerpAngle(350, 10, 1) is 370).
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

// Moves current towards target like a critically damped spring that takes about smoothTime
// seconds to get there. currentVelocity (units per second) is the spring's state: keep it between
// calls. The speed is capped at maxSpeed; the result never overshoots target. A deltaTime of zero
// or less leaves everything unchanged.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float deltaTime,
                 float maxSpeed = Infinity);

} // namespace engine::Mathf
