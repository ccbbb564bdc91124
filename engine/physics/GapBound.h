#pragma once

// How far apart a capsule and a box or a ball certainly are (internal to engine/physics).

#include <LinearMath/btScalar.h>

class btCapsuleShape;
class btCollisionShape;
class btTransform;

namespace engine::bullet {

// A gap (m) that the two shapes are certainly apart by when it is positive (zero or less rules
// nothing out): never more than the true gap, and so never more than what Bullet's GJK or its
// closed forms measure, as they measure between actual points of the shapes. The capsule is covered by two balls, one for each
// half of its segment; a box counts with its margin as sharp corners, which holds Bullet's rounded
// ones. `other` is a box or a sphere; any other shape gives a gap that rules nothing out.
btScalar CapsuleGapLowerBound(const btCapsuleShape& capsule, const btTransform& capsulePose, const btCollisionShape& other,
                              const btTransform& otherPose);

} // namespace engine::bullet
