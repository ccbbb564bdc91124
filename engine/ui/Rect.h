#pragma once

#include "engine/math/Vector2.h"

namespace engine {

// An axis-aligned rectangle: its lower-left corner and its size. In the UI canvas, units are
// reference pixels with the origin at the bottom-left corner and y up.
struct Rect {
    Vector2 Min;
    Vector2 Size;

    static constexpr Rect FromMinMax(Vector2 min, Vector2 max) { return {min, max - min}; }

    constexpr Vector2 Max() const { return Min + Size; }
    constexpr Vector2 Center() const { return Min + Size * 0.5f; }
    // Edges included.
    constexpr bool Contains(Vector2 point) const
    {
        return point.x >= Min.x && point.y >= Min.y && point.x <= Min.x + Size.x && point.y <= Min.y + Size.y;
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace engine
