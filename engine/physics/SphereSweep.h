#pragma once

// Exact sweeps of a sphere against the simple convex shapes (internal to engine/physics).
//
// A sphere swept against a sphere, a capsule or a box touches it where its centre's path enters
// the shape grown by the sphere's radius (the box with its rounded edges, as Bullet keeps it):
// a line against spheres, capsules and slabs, solved in closed form. Bullet's general sweep finds
// the same contact by conservative advancement, a GJK distance query per iteration, and stops up
// to a millimetre short; this answers in a fraction of the time, at the contact itself.

#include <btBulletCollisionCommon.h>

namespace engine::spheresweep {

enum class Answer {
    Unsupported, // not a shape swept here: ask Bullet
    Miss,        // no contact on the way, or in contact (or inside) from the start
    Hit,
};

struct Contact {
    btScalar Fraction = 1.0f; // of the way from `from` to `to`, in (0, 1]
    btVector3 Point;          // on the shape's surface, world space
    btVector3 Normal;         // the shape's outward normal there, unit length, world space
};

// Starts closer than this to a shape (metres) count as touching it, as Bullet's sweep counts them.
inline constexpr btScalar TouchDistance = 0.001f;

Answer Sweep(const btVector3& from, const btVector3& to, btScalar radius, const btCollisionShape& shape,
             const btTransform& pose, Contact& contact);

} // namespace engine::spheresweep
