#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Color.h"

#include <vector>

namespace engine {

// A corner of a debug line segment (world space).
struct LineVertex {
    Vector3 Position;
    Color Tint;
};

// Wire shapes for looking at what the game computes: query rays, spheres, capsules, boxes. A shape
// with a duration of 0 lives for the frame it was added in (added during a frame, it is drawn by
// that frame's render); a positive duration (s of game time) keeps it that long. At most Capacity
// shapes live at once; more are dropped with one warning. Needs a running engine::Runtime.
class DebugDraw {
public:
    static constexpr int Capacity = 4096;

    static void Line(const Vector3& from, const Vector3& to, const Color& color, float durationSeconds = 0.0f);
    static void Sphere(const Vector3& centre, float radius, const Color& color, float durationSeconds = 0.0f);
    // A box of the given half size (m per local axis), turned by rotation.
    static void Box(const Vector3& centre, const Vector3& halfExtents, const Quaternion& rotation, const Color& color,
                    float durationSeconds = 0.0f);
    // A capsule around the segment from start to end (the centres of its end spheres).
    static void Capsule(const Vector3& start, const Vector3& end, float radius, const Color& color,
                        float durationSeconds = 0.0f);

    // While disabled, shapes are not kept (default: enabled).
    static void SetEnabled(bool enabled);
    static bool Enabled();
    static void Clear();
    // Shapes that are alive now.
    static int LiveShapeCount();

    // Appends the line segments of every live shape to out (two vertices a segment) and forgets
    // the shapes that have expired. The renderer calls it once per frame; out keeps its capacity.
    static void CollectLines(std::vector<LineVertex>& out);
};

} // namespace engine
