#include "engine/physics/CapsuleBox.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>

namespace engine::bullet {

namespace {

// Cores closer than this (m) count as touching: their closest points no longer give a sound
// direction, so the pair is treated as overlapping, as Bullet hands such pairs to EPA.
constexpr btScalar CoreTouch = 1e-4f;
// Ends of the segment level within this (m) along the normal lie equally deep.
constexpr btScalar LevelEnds = 1e-5f;
// A segment whose distance from the box changes by less than this (m) from end to end lies level.
constexpr btScalar LevelRise = 1e-4f;

// The capsule's segment in the box's frame: p(t) = Start + t Span for t in [0, 1].
struct Segment {
    btVector3 Start;
    btVector3 Span;

    btVector3 At(btScalar t) const { return Start + Span * t; }
};

Segment SegmentInBox(const btCapsuleShape& capsule, const btTransform& capsulePose, const btTransform& boxPose)
{
    const btVector3 center = boxPose.invXform(capsulePose.getOrigin());
    const btVector3 half = capsulePose.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
    const btVector3 halfInBox = boxPose.getBasis().transpose() * half;
    return {center - halfInBox, halfInBox * 2.0f};
}

// The squared distance from p(t) to the core box (half extents `half`), and half its slope in t.
struct SquaredDistance {
    btScalar Value;
    btScalar Slope;
};

SquaredDistance SquaredDistanceAt(const Segment& segment, const btVector3& half, btScalar t)
{
    SquaredDistance squared{0.0f, 0.0f};
    for (int axis = 0; axis < 3; ++axis) {
        const btScalar x = segment.Start[axis] + t * segment.Span[axis];
        const btScalar outside = btFabs(x) - half[axis];
        if (outside > 0.0f) {
            squared.Value += outside * outside;
            squared.Slope += (x > 0.0f ? outside : -outside) * segment.Span[axis];
        }
    }
    return squared;
}

// The t of the segment's point nearest the core box. The squared distance is convex and piecewise
// quadratic in t, with kinks where p(t) crosses a face plane, so its slope never falls and is
// linear between kinks: the nearest point is where the slope crosses zero, found between the kink
// (or end) before it and the one after. A segment square to the normal (a limb lying level on a
// face) is equally near along a stretch, where the slope is zero: the middle of that stretch,
// where a resting limb bears its weight, rather than either end. Level means the distance changes
// by less than `LevelRise` from one end of the segment to the other, as a lying limb barely tilts.
btScalar NearestOnSegment(const Segment& segment, const btVector3& half)
{
    btScalar below = 0.0f; // the last t known to slope down
    btScalar belowSlope = -1.0f;
    btScalar above = 1.0f; // the first t known to slope up
    btScalar aboveSlope = 1.0f;
    btScalar flatFirst = 2.0f; // the stretch of t known to be flat
    btScalar flatLast = -1.0f;
    bool anyBelow = false;
    bool anyAbove = false;
    const auto look = [&](btScalar t) {
        const SquaredDistance squared = SquaredDistanceAt(segment, half, t);
        const btScalar slope = squared.Slope;
        if (btFabs(slope) <= LevelRise * btSqrt(squared.Value)) {
            flatFirst = std::min(flatFirst, t);
            flatLast = std::max(flatLast, t);
        } else if (slope < 0.0f) {
            if (!anyBelow || t > below) {
                below = t;
                belowSlope = slope;
            }
            anyBelow = true;
        } else if (slope > 0.0f) {
            if (!anyAbove || t < above) {
                above = t;
                aboveSlope = slope;
            }
            anyAbove = true;
        }
    };
    look(0.0f);
    look(1.0f);
    for (int axis = 0; axis < 3; ++axis) {
        if (segment.Span[axis] == 0.0f) {
            continue;
        }
        for (const btScalar plane : {half[axis], -half[axis]}) {
            const btScalar kink = (plane - segment.Start[axis]) / segment.Span[axis];
            if (kink > 0.0f && kink < 1.0f) {
                look(kink);
            }
        }
    }
    if (flatFirst <= flatLast) {
        return (flatFirst + flatLast) * 0.5f;
    }
    if (!anyBelow) {
        return 0.0f;
    }
    if (!anyAbove) {
        return 1.0f;
    }
    const btScalar t = below + (above - below) * (-belowSlope / (aboveSlope - belowSlope));
    return std::clamp(t, below, above);
}

// How far the segment lies beyond the core box along the unit `axis` (negative: overlap).
btScalar Separation(const Segment& segment, const btVector3& half, const btVector3& axis)
{
    const btScalar start = axis.dot(segment.Start);
    const btScalar end = start + axis.dot(segment.Span);
    const btScalar reach = half.x() * btFabs(axis.x()) + half.y() * btFabs(axis.y()) + half.z() * btFabs(axis.z());
    return std::min(start, end) - reach;
}

// The direction (unit, box frame, from the box towards the segment) along which the segment
// overlaps the core box least, that overlap as a negative separation, and the box's edge the
// direction is square to (-1 for a face's normal).
struct LeastOverlap {
    btVector3 Axis;
    btScalar Separation;
    int Edge;
};

LeastOverlap FindLeastOverlap(const Segment& segment, const btVector3& half)
{
    LeastOverlap least{btVector3(0.0f, 1.0f, 0.0f), -BT_LARGE_FLOAT, -1};
    const auto consider = [&](const btVector3& axis, int edge) {
        for (const btVector3& way : {axis, -axis}) {
            const btScalar separation = Separation(segment, half, way);
            if (separation > least.Separation) {
                least = {way, separation, edge};
            }
        }
    };
    for (int axis = 0; axis < 3; ++axis) {
        btVector3 face(0.0f, 0.0f, 0.0f);
        face[axis] = 1.0f;
        consider(face, -1);
    }
    // A segment nearly along one of the box's axes is separated as well by the faces.
    const btScalar length2 = segment.Span.length2();
    for (int axis = 0; axis < 3; ++axis) {
        btVector3 edge(0.0f, 0.0f, 0.0f);
        edge[axis] = 1.0f;
        const btVector3 across = segment.Span.cross(edge);
        const btScalar across2 = across.length2();
        if (across2 > length2 * 1e-6f) {
            consider(across / btSqrt(across2), axis);
        }
    }
    return least;
}

// The segment's point deepest in the box along the least overlap. Along a face's normal it is
// the end further in; with both ends level, and across an edge, the point nearest the edge of
// the box that reaches furthest that way (the line between them is along the normal).
btVector3 DeepestOnSegment(const Segment& segment, const btVector3& half, const LeastOverlap& least, btScalar nearest)
{
    if (least.Edge < 0) {
        const btScalar rise = least.Axis.dot(segment.Span);
        if (rise > LevelEnds) {
            return segment.Start;
        }
        if (rise < -LevelEnds) {
            return segment.Start + segment.Span;
        }
        return segment.At(nearest);
    }
    btScalar across = 0.0f;
    btScalar along = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        if (axis != least.Edge) {
            const btScalar edge = least.Axis[axis] > 0.0f ? half[axis] : -half[axis];
            along += (segment.Start[axis] - edge) * segment.Span[axis];
            across += segment.Span[axis] * segment.Span[axis];
        }
    }
    return segment.At(std::clamp(-along / across, btScalar(0.0f), btScalar(1.0f)));
}

} // namespace

CapsuleBoxContact ClosestCapsuleBox(const btCapsuleShape& capsule, const btTransform& capsulePose, const btBoxShape& box,
                                    const btTransform& boxPose)
{
    const Segment segment = SegmentInBox(capsule, capsulePose, boxPose);
    const btVector3& half = box.getHalfExtentsWithoutMargin();
    const btScalar margins = capsule.getRadius() + box.getMargin();

    const btScalar t = NearestOnSegment(segment, half);
    const btVector3 onSegment = segment.At(t);
    btVector3 clamped = onSegment;
    clamped.setMax(-half);
    clamped.setMin(half);
    const btVector3 gap = onSegment - clamped;
    const btScalar gapLength = gap.length();

    btVector3 normal;
    btScalar distance = 0.0f;
    btVector3 pointOnBox;
    if (gapLength > CoreTouch) {
        // Apart, or overlapping less than the margins: the closest points of the cores, each moved
        // out to its surface.
        normal = gap / gapLength;
        distance = gapLength - margins;
        pointOnBox = clamped + normal * box.getMargin();
    } else {
        // The segment touches or crosses the core: its deepest point along the axis of least
        // overlap, with both margins added to the depth.
        const LeastOverlap least = FindLeastOverlap(segment, half);
        normal = least.Axis;
        distance = least.Separation - margins;
        const btVector3 pointOnCapsule = DeepestOnSegment(segment, half, least, t) - normal * capsule.getRadius();
        pointOnBox = pointOnCapsule - normal * distance;
    }
    return {boxPose.getBasis() * normal, boxPose * pointOnBox, distance};
}

} // namespace engine::bullet
