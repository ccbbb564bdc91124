#pragma once

// The contact of a capsule and a box in closed form (internal to engine/physics).
//
// Bullet has no closed form for this pair: its convex pair runs GJK on the capsule's segment and
// the box's core, and EPA when those overlap. Both shapes are a core rounded by a margin (the
// capsule's segment by its radius, the box's core, its half extents less the margin, by the
// margin), so their gap is the gap between the cores less both margins. The closest points of a
// segment and a box are found exactly (the squared distance along the segment is a convex
// piecewise quadratic); when the segment touches or crosses the core the depth is the least
// overlap over the axes that can separate a segment from a box (the box's three axes and the
// segment's direction crossed with each of them).

#include <LinearMath/btTransform.h>

class btBoxShape;
class btCapsuleShape;

namespace engine::bullet {

struct CapsuleBoxContact {
    btVector3 Normal;        // unit length, world space, from the box towards the capsule
    btVector3 PointOnBox;    // on the box's rounded surface, world space: nearest the capsule, or deepest in it
    btScalar Distance = 0.0; // between the surfaces (m), negative by the depth when they overlap
};

// The closest points (or the deepest penetration) of a capsule and a box, both as Bullet rounds
// them, as Bullet's narrow phase reports them for the pair: one point, its normal and distance.
CapsuleBoxContact ClosestCapsuleBox(const btCapsuleShape& capsule, const btTransform& capsulePose, const btBoxShape& box,
                                    const btTransform& boxPose);

} // namespace engine::bullet
