#pragma once

// What the physics world keeps for itself (internal to engine/physics): the records of the
// components it simulates and the small helpers its builders share.

#include "engine/physics/BulletConvert.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>

namespace engine {

class PhysicsBody;

// A joint's simulation state, owned by the world while the joint is in it; the joint reaches it
// through its JointSlot. The definition (type, bodies, anchor, axes, limits) stays on the Joint.
struct JointRecord {
    JointRecord(PhysicsWorld& world, Joint& joint, JointSlot& slot) : World(world), Owner(joint), Slot(slot) {}

    PhysicsWorld& World;
    Joint& Owner;
    JointSlot& Slot;
    std::unique_ptr<btTypedConstraint> Constraint;
    // What the constraint was made from: a remake is due when any of these changes.
    PhysicsBody* BuiltBody = nullptr;
    PhysicsBody* BuiltConnected = nullptr;
    std::uint32_t BuiltBodyRevision = 0;
    std::uint32_t BuiltConnectedRevision = 0;
    // The constraint is in Bullet's world (while one of the bodies is simulated).
    bool InWorld = false;
    bool Dirty = true;
};

namespace worldhelp {

using bullet::FromBullet;
using bullet::ToBullet;

inline int LayerGroup(int layer) { return static_cast<int>(1u << layer); }
inline int LayerMask(int layer) { return static_cast<int>(Physics::LayerCollisionMask(layer)); }

inline btTransform Offset(const Vector3& offset) { return btTransform(btQuaternion::getIdentity(), ToBullet(offset)); }

// Bounds are kept only for objects in the collision world.
inline void UpdateBounds(btCollisionWorld& world, btCollisionObject& object)
{
    if (object.getBroadphaseHandle() != nullptr) {
        world.updateSingleAabb(&object);
    }
}

inline bool IsShapeless(const btCollisionObject& object)
{
    const btCollisionShape* shape = object.getCollisionShape();
    return shape == nullptr ||
           (shape->isCompound() && static_cast<const btCompoundShape*>(shape)->getNumChildShapes() == 0);
}

} // namespace worldhelp

} // namespace engine
