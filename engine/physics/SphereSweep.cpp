#include "engine/physics/SphereSweep.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine::spheresweep {

namespace {

// The path is solved in double precision: the answers are rounded to floats once, at the end.
struct D3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    double& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
    double operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
    friend D3 operator+(const D3& a, const D3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend D3 operator-(const D3& a, const D3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend D3 operator*(const D3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
};

double Dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const D3& a) { return std::sqrt(Dot(a, a)); }
D3 Of(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// A line o + s u (|u| = 1, s in [0, length]) that starts outside each solid below.
struct Line {
    D3 Origin;
    D3 Unit;
    double Length;
};

// Where the line enters a ball; none if it misses it on the way.
std::optional<double> EnterBall(const Line& line, const D3& center, double radius)
{
    const D3 offset = line.Origin - center;
    const double b = Dot(offset, line.Unit);
    const double c = Dot(offset, offset) - radius * radius;
    const double h = b * b - c;
    if (h < 0.0) {
        return std::nullopt;
    }
    const double s = -b - std::sqrt(h);
    if (s < 0.0 || s > line.Length) {
        return std::nullopt;
    }
    return s;
}

// Where the line enters the capsule round the segment p-q.
std::optional<double> EnterCapsule(const Line& line, const D3& p, const D3& q, double radius)
{
    const D3 axis = q - p;
    const D3 offset = line.Origin - p;
    const double axisAxis = Dot(axis, axis);
    const double axisUnit = Dot(axis, line.Unit);
    const double axisOffset = Dot(axis, offset);
    const double a = axisAxis - axisUnit * axisUnit;
    if (a > 1e-12 * axisAxis) {
        // The infinite cylinder first: the capsule lies inside it.
        const double b = axisAxis * Dot(line.Unit, offset) - axisOffset * axisUnit;
        const double c = axisAxis * Dot(offset, offset) - axisOffset * axisOffset - radius * radius * axisAxis;
        const double h = b * b - a * c;
        if (h < 0.0) {
            return std::nullopt;
        }
        const double s = (-b - std::sqrt(h)) / a;
        const double along = axisOffset + s * axisUnit;
        if (along > 0.0 && along < axisAxis) {
            if (s < 0.0 || s > line.Length) {
                return std::nullopt;
            }
            return s;
        }
        // Entering the cylinder beyond an end, the line meets that end's ball first if at all.
        return EnterBall(line, along <= 0.0 ? p : q, radius);
    }
    // Along the axis: only the end balls can be met.
    const std::optional<double> atP = EnterBall(line, p, radius);
    const std::optional<double> atQ = EnterBall(line, q, radius);
    if (atP && atQ) {
        return std::min(*atP, *atQ);
    }
    return atP ? atP : atQ;
}

// Where the line enters the axis-aligned box of these half extents round the origin.
std::optional<double> EnterBox(const Line& line, const D3& half)
{
    double enter = 0.0;
    double leave = line.Length;
    for (int axis = 0; axis < 3; ++axis) {
        const double o = line.Origin[axis];
        const double u = line.Unit[axis];
        if (std::fabs(u) < 1e-15) {
            if (o < -half[axis] || o > half[axis]) {
                return std::nullopt;
            }
            continue;
        }
        double near = (-half[axis] - o) / u;
        double far = (half[axis] - o) / u;
        if (near > far) {
            std::swap(near, far);
        }
        enter = std::max(enter, near);
        leave = std::min(leave, far);
        if (enter > leave) {
            return std::nullopt;
        }
    }
    return enter;
}

void KeepFirst(std::optional<double>& first, const std::optional<double>& candidate)
{
    if (candidate && (!first || *candidate < *first)) {
        first = candidate;
    }
}

// The box grown by `radius` with rounded edges is three boxes, each grown along one axis, and
// the twelve capsules round the edges (whose ends are the corner balls).
std::optional<double> EnterRoundedBox(const Line& line, const D3& half, double radius)
{
    const D3 grown{half.x + radius, half.y + radius, half.z + radius};
    const std::optional<double> enter = EnterBox(line, grown);
    if (!enter) {
        return std::nullopt;
    }
    // Entering the grown box through the flat part of a face (the point lies over the core in
    // the two other axes) is entering the rounded box there: no edge or corner comes first.
    const D3 point = line.Origin + line.Unit * *enter;
    int outside = 0;
    for (int axis = 0; axis < 3; ++axis) {
        outside += std::fabs(point[axis]) > half[axis] ? 1 : 0;
    }
    if (outside <= 1) {
        return enter;
    }
    std::optional<double> first;
    for (int axis = 0; axis < 3; ++axis) {
        D3 slab = half;
        slab[axis] += radius;
        KeepFirst(first, EnterBox(line, slab));
    }
    for (int axis = 0; axis < 3; ++axis) {
        const int j = (axis + 1) % 3;
        const int k = (axis + 2) % 3;
        for (const double sj : {-1.0, 1.0}) {
            for (const double sk : {-1.0, 1.0}) {
                D3 p;
                p[j] = sj * half[j];
                p[k] = sk * half[k];
                D3 q = p;
                p[axis] = -half[axis];
                q[axis] = half[axis];
                KeepFirst(first, EnterCapsule(line, p, q, radius));
            }
        }
    }
    return first;
}

// The core a shape keeps inside its margin: a point, a segment or a box, in the shape's frame.
struct Core {
    enum class Kind { Point, Segment, Box };
    Kind Shape;
    D3 Half;        // the box's half extents; the segment's half length on its axis
    int Axis = 1;   // the segment's
    double Margin;  // the shape's rounding round the core
};

std::optional<Core> CoreOf(const btCollisionShape& shape)
{
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
        return Core{Core::Kind::Point, {}, 1, static_cast<const btSphereShape&>(shape).getRadius()};
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        D3 half;
        half[capsule.getUpAxis()] = capsule.getHalfHeight();
        return Core{Core::Kind::Segment, half, capsule.getUpAxis(), capsule.getRadius()};
    }
    case BOX_SHAPE_PROXYTYPE: {
        const auto& box = static_cast<const btBoxShape&>(shape);
        return Core{Core::Kind::Box, Of(box.getHalfExtentsWithoutMargin()), 1, box.getMargin()};
    }
    default:
        return std::nullopt;
    }
}

// The point of the core nearest to a point.
D3 Nearest(const Core& core, const D3& point)
{
    switch (core.Shape) {
    case Core::Kind::Point:
        return {};
    case Core::Kind::Segment: {
        D3 nearest;
        nearest[core.Axis] = std::clamp(point[core.Axis], -core.Half[core.Axis], core.Half[core.Axis]);
        return nearest;
    }
    case Core::Kind::Box:
        return {std::clamp(point.x, -core.Half.x, core.Half.x), std::clamp(point.y, -core.Half.y, core.Half.y),
                std::clamp(point.z, -core.Half.z, core.Half.z)};
    }
    return {};
}

std::optional<double> Enter(const Core& core, const Line& line, double radius)
{
    switch (core.Shape) {
    case Core::Kind::Point:
        return EnterBall(line, {}, radius);
    case Core::Kind::Segment: {
        D3 p;
        D3 q;
        p[core.Axis] = -core.Half[core.Axis];
        q[core.Axis] = core.Half[core.Axis];
        return EnterCapsule(line, p, q, radius);
    }
    case Core::Kind::Box:
        return EnterRoundedBox(line, core.Half, radius);
    }
    return std::nullopt;
}

} // namespace

Answer Sweep(const btVector3& from, const btVector3& to, btScalar radius, const btCollisionShape& shape,
             const btTransform& pose, Contact& contact)
{
    const std::optional<Core> core = CoreOf(shape);
    if (!core) {
        return Answer::Unsupported;
    }
    const D3 start = Of(pose.invXform(from));
    const D3 path = Of(pose.invXform(to)) - start;
    const double length = Length(path);
    const double reach = static_cast<double>(radius) + core->Margin;
    // Touching or inside at the start: a sweep reports nothing for this shape.
    if (Length(start - Nearest(*core, start)) - reach <= TouchDistance) {
        return Answer::Miss;
    }
    if (!(length > 0.0)) {
        return Answer::Miss;
    }
    const Line line{start, path * (1.0 / length), length};
    const std::optional<double> enter = Enter(*core, line, reach);
    if (!enter || !(*enter > 0.0)) {
        return Answer::Miss;
    }
    const D3 center = line.Origin + line.Unit * *enter;
    D3 normal = center - Nearest(*core, center);
    const double away = Length(normal);
    normal = away > 1e-12 ? normal * (1.0 / away) : line.Unit * -1.0;

    contact.Fraction = static_cast<btScalar>(std::min(1.0, *enter / length));
    const btVector3 worldNormal =
        pose.getBasis() * btVector3(static_cast<btScalar>(normal.x), static_cast<btScalar>(normal.y),
                                    static_cast<btScalar>(normal.z));
    contact.Normal = worldNormal.normalized();
    const D3 surface = center - normal * static_cast<double>(radius);
    contact.Point = pose(btVector3(static_cast<btScalar>(surface.x), static_cast<btScalar>(surface.y),
                                   static_cast<btScalar>(surface.z)));
    return Answer::Hit;
}

} // namespace engine::spheresweep
