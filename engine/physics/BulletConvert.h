#pragma once

// Conversions between our maths types and Bullet's (internal to engine/physics). Both use the same
// component formulas for vectors, cross products and quaternion rotation, so values map one to one.

#include "engine/math/Pose.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

class btCollisionObject;

namespace engine {
class Collider;
}

namespace engine::bullet {

inline btVector3 ToBullet(const Vector3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBullet(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform ToBullet(const Pose& pose) { return btTransform(ToBullet(pose.Rotation), ToBullet(pose.Position)); }

inline Vector3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBullet(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline Pose FromBullet(const btTransform& t) { return {FromBullet(t.getOrigin()), FromBullet(t.getRotation())}; }

} // namespace engine::bullet

namespace engine::bullet {

// What a Bullet collision object stands for (its user index); the user pointer is the Collider
// or the PhysicsBody.
inline constexpr int ColliderObjectKind = 1;
inline constexpr int BodyObjectKind = 2;

// The collider behind a Bullet object; childIndex names the child of a body's compound shape.
// Null for anything else.
Collider* ColliderOf(const btCollisionObject* object, int childIndex);

} // namespace engine::bullet
