/*
 * Stores wire shapes and turns the live ones into line segments. The public calls check their
 * input, pack it into a Shape and hand it to Add, which stamps its lifetime and enforces the
 * capacity. CollectLines drops expired shapes and expands the rest into vertex pairs. Everything
 * lives in one static State without a lock, so calls must not overlap between threads.
 */
#include "engine/render/DebugDraw.h"

#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

// Segments in a full circle, 15 degrees each; a sphere's three circles make 72 segments, or 144
// vertices.
constexpr int CircleSegments = 24;

enum class ShapeKind { Line, Sphere, Box, Capsule };

// One record serves every kind, so the meaning of some fields depends on Kind.
struct Shape {
    ShapeKind Kind = ShapeKind::Line;
    // The start of a line or capsule, or the centre of a sphere or box.
    Vector3 A;
    // The end of a line or capsule, but the half extents of a box; a sphere just repeats its
    // centre here.
    Vector3 B;
    // Read for boxes only.
    Quaternion Rotation;
    // Read for spheres and capsules only.
    float Radius = 0.0f;
    Color Tint;
    // Frame-only shapes live while the frame count is Frame; timed ones until ExpiresAt (s).
    bool FrameOnly = true;
    std::int64_t Frame = 0;
    double ExpiresAt = 0.0;
};

struct State {
    std::vector<Shape> Shapes;
    bool Enabled = true;
    // Set by the first dropped shape and reset only by Clear, so a list that stays full does not
    // log every frame.
    bool WarnedFull = false;

    // Room for the full capacity up front; Add never goes beyond it, so adding shapes does not
    // reallocate.
    State() { Shapes.reserve(DebugDraw::Capacity); }
};

State& Current()
{
    // Built on first use, so a call made during static initialization finds it ready.
    static State state;
    return state;
}

bool IsAlive(const Shape& shape)
{
    // A timed shape still lives at its exact end: added at 10.0 s for 0.5 s, it is alive at 10.5 s
    // and gone after that.
    return shape.FrameOnly ? shape.Frame == Time::FrameCount() : Time::GameTimeExact() <= shape.ExpiresAt;
}

void Prune()
{
    std::erase_if(Current().Shapes, [](const Shape& shape) { return !IsAlive(shape); });
}

void Add(Shape shape, float durationSeconds)
{
    State& state = Current();
    if (!state.Enabled) {
        return;
    }
    // Zero, negative and NaN durations all make a frame-only shape.
    shape.FrameOnly = !(durationSeconds > 0.0f);
    shape.Frame = Time::FrameCount();
    shape.ExpiresAt = Time::GameTimeExact() + (shape.FrameOnly ? 0.0 : durationSeconds);
    if (static_cast<int>(state.Shapes.size()) == DebugDraw::Capacity) {
        // Without a renderer nobody prunes per frame; make room from the expired ones first.
        Prune();
        // Still full after pruning means every stored shape is alive, so the new one is dropped
        // and the older ones stay.
        if (static_cast<int>(state.Shapes.size()) == DebugDraw::Capacity) {
            if (!state.WarnedFull) {
                state.WarnedFull = true;
                Log::Warning("DebugDraw: more than {} shapes at once; the rest are dropped", DebugDraw::Capacity);
            }
            return;
        }
    }
    state.Shapes.push_back(shape);
}

void Segment(std::vector<LineVertex>& out, const Vector3& a, const Vector3& b, const Color& tint)
{
    out.push_back({a, tint});
    out.push_back({b, tint});
}

// A circle (or an arc of it, from startAngle over sweep, radians) around centre in the plane of
// the unit axes u and v.
void Arc(std::vector<LineVertex>& out, const Vector3& centre, const Vector3& u, const Vector3& v, float radius,
         float startAngle, float sweep, int segments, const Color& tint)
{
    // Angle 0 points along u and a quarter turn along v. Each step reuses the previous end point,
    // so neighbouring segments meet exactly.
    Vector3 previous = centre + radius * (std::cos(startAngle) * u + std::sin(startAngle) * v);
    for (int i = 1; i <= segments; ++i) {
        const float angle = startAngle + sweep * static_cast<float>(i) / static_cast<float>(segments);
        const Vector3 next = centre + radius * (std::cos(angle) * u + std::sin(angle) * v);
        Segment(out, previous, next, tint);
        previous = next;
    }
}

// Three great circles, one in each world coordinate plane.
void AppendSphere(std::vector<LineVertex>& out, const Shape& shape)
{
    const float full = 2.0f * Mathf::Pi;
    Arc(out, shape.A, Vector3::Right(), Vector3::Up(), shape.Radius, 0.0f, full, CircleSegments, shape.Tint);
    Arc(out, shape.A, Vector3::Forward(), Vector3::Up(), shape.Radius, 0.0f, full, CircleSegments, shape.Tint);
    Arc(out, shape.A, Vector3::Right(), Vector3::Forward(), shape.Radius, 0.0f, full, CircleSegments, shape.Tint);
}

void AppendBox(std::vector<LineVertex>& out, const Shape& shape)
{
    std::array<Vector3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the sign on x, y and z: i = 5 (binary 101) is +x, -y, +z. Rotation
        // is applied before the centre is added, so the box turns about its own centre.
        const Vector3 local{(i & 1) != 0 ? shape.B.x : -shape.B.x, (i & 2) != 0 ? shape.B.y : -shape.B.y,
                            (i & 4) != 0 ? shape.B.z : -shape.B.z};
        corners[static_cast<std::size_t>(i)] = shape.A + shape.Rotation * local;
    }
    // Corners whose index differs in one bit share an edge.
    for (int i = 0; i < 8; ++i) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            // Taking only the end whose bit is clear draws each edge once: 8 corners * 3 bits / 2
            // = 12 edges.
            if ((i & bit) == 0) {
                Segment(out, corners[static_cast<std::size_t>(i)], corners[static_cast<std::size_t>(i | bit)],
                        shape.Tint);
            }
        }
    }
}

void AppendCapsule(std::vector<LineVertex>& out, const Shape& shape)
{
    const Vector3 along = shape.B - shape.A;
    Vector3 axis = along.Normalized();
    // Start and end coincide, so there is no direction to use; with up as the axis the capsule is
    // drawn as a ball.
    if (axis == Vector3::Zero()) {
        axis = Vector3::Up();
    }
    // Two unit directions across the axis.
    const Vector3 helper = Mathf::Abs(axis.y) < 0.9f ? Vector3::Up() : Vector3::Right();
    // The helper must not be parallel to the axis, or the cross product would vanish; hence Right
    // once the axis is within about 26 degrees of vertical.
    const Vector3 u = Vector3::Cross(axis, helper).Normalized();
    // Already of unit length, as axis and u are perpendicular unit vectors.
    const Vector3 v = Vector3::Cross(axis, u);
    const float r = shape.Radius;
    const float full = 2.0f * Mathf::Pi;
    // Half the segments for half a turn keeps the caps at the same 15 degree step as the rings.
    const int half = CircleSegments / 2;

    Arc(out, shape.A, u, v, r, 0.0f, full, CircleSegments, shape.Tint);
    Arc(out, shape.B, u, v, r, 0.0f, full, CircleSegments, shape.Tint);
    for (const Vector3& side : {u, -u, v, -v}) {
        Segment(out, shape.A + r * side, shape.B + r * side, shape.Tint);
    }
    // The end caps: half circles bulging away from the segment.
    Arc(out, shape.B, u, axis, r, 0.0f, Mathf::Pi, half, shape.Tint);
    Arc(out, shape.B, v, axis, r, 0.0f, Mathf::Pi, half, shape.Tint);
    // The negated axis makes the start's caps bulge away from the end. In all a capsule takes 48
    // ring, 4 side and 48 cap segments.
    Arc(out, shape.A, u, -axis, r, 0.0f, Mathf::Pi, half, shape.Tint);
    Arc(out, shape.A, v, -axis, r, 0.0f, Mathf::Pi, half, shape.Tint);
}

Shape MakeShape(ShapeKind kind, const Vector3& a, const Vector3& b, const Quaternion& rotation, float radius,
                const Color& tint)
{
    Shape shape;
    shape.Kind = kind;
    shape.A = a;
    shape.B = b;
    shape.Rotation = rotation;
    shape.Radius = radius;
    shape.Tint = tint;
    return shape;
}

bool CheckRadius(const char* function, float radius)
{
    // The negated comparison rejects NaN, and isfinite rejects infinity. A radius of 0 passes and
    // collapses the circles to points.
    if (!(radius >= 0.0f) || !std::isfinite(radius)) {
        Log::Error("DebugDraw.{}: the radius must be finite and not negative, not {}", function, radius);
        return false;
    }
    return true;
}

} // namespace

// The shapes sit in static state, so Clear is registered as a startup hook to empty what an
// earlier run may have left.
CHASE_STARTUP_HOOK(DebugDraw::Clear);

void DebugDraw::Line(const Vector3& from, const Vector3& to, const Color& color, float durationSeconds)
{
    Add(MakeShape(ShapeKind::Line, from, to, Quaternion::Identity(), 0.0f, color), durationSeconds);
}

void DebugDraw::Sphere(const Vector3& centre, float radius, const Color& color, float durationSeconds)
{
    if (CheckRadius("Sphere", radius)) {
        Add(MakeShape(ShapeKind::Sphere, centre, centre, Quaternion::Identity(), radius, color), durationSeconds);
    }
}

void DebugDraw::Box(const Vector3& centre, const Vector3& halfExtents, const Quaternion& rotation,
                    const Color& color, float durationSeconds)
{
    Add(MakeShape(ShapeKind::Box, centre, halfExtents, rotation, 0.0f, color), durationSeconds);
}

void DebugDraw::Capsule(const Vector3& start, const Vector3& end, float radius, const Color& color,
                        float durationSeconds)
{
    if (CheckRadius("Capsule", radius)) {
        Add(MakeShape(ShapeKind::Capsule, start, end, Quaternion::Identity(), radius, color), durationSeconds);
    }
}

void DebugDraw::SetEnabled(bool enabled)
{
    Current().Enabled = enabled;
    // Stored shapes go as well, so enabling again starts from an empty list.
    if (!enabled) {
        Clear();
    }
}

bool DebugDraw::Enabled() { return Current().Enabled; }

// Leaves Enabled as it is and lets the capacity warning be logged once more.
void DebugDraw::Clear()
{
    Current().Shapes.clear();
    Current().WarnedFull = false;
}

int DebugDraw::LiveShapeCount()
{
    const std::vector<Shape>& shapes = Current().Shapes;
    // Counts without pruning, so expired shapes may still be stored but are not included.
    return static_cast<int>(std::count_if(shapes.begin(), shapes.end(), IsAlive));
}

void DebugDraw::CollectLines(std::vector<LineVertex>& out)
{
    // Pruning first means every shape left in the loop is alive and needs no further check.
    Prune();
    for (const Shape& shape : Current().Shapes) {
        switch (shape.Kind) {
        case ShapeKind::Line:
            Segment(out, shape.A, shape.B, shape.Tint);
            break;
        case ShapeKind::Sphere:
            AppendSphere(out, shape);
            break;
        case ShapeKind::Box:
            AppendBox(out, shape);
            break;
        case ShapeKind::Capsule:
            AppendCapsule(out, shape);
            break;
        }
    }
}

} // namespace engine
