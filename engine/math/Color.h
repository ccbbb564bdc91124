/*
 * A constexpr colour value of four floats, opaque white by default. Channels are stored as given,
 * without clamping, so staying in range is up to the caller.
 */
#pragma once

#include <cstdint>

namespace engine {

// A colour with straight (not premultiplied) alpha; each channel 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Color Red() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Color Green() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Color Blue() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Color Yellow() { return {1.0f, 0.92f, 0.016f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // From 8-bit channels (0..255).
    static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
    {
        // The float divisor avoids integer division: 51 becomes 0.2 and 255 exactly 1.
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }

    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    // Compares channels exactly, alpha included: FromBytes(128, 128, 128) differs from a 0.5 grey,
    // and Clear() from White().WithAlpha(0).
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

} // namespace engine
