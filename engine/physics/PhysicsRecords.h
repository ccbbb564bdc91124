#pragma once

// What the physics world keeps for itself (internal to engine/physics): the records of the
// components it simulates and the small helpers its builders share.

#include "engine/physics/BulletConvert.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace engine {

struct BodyRecord;
struct ColliderRecord;

// A joint's simulation state, owned by the world while the joint is in it; the joint reaches it
// through its JointSlot. The definition (type, bodies, anchor, axes, limits) stays on the Joint.
struct JointRecord {
    JointRecord(PhysicsWorld& world, Joint& joint, JointSlot& slot) : World(world), Owner(joint), Slot(slot) {}

    PhysicsWorld& World;
    Joint& Owner;
    JointSlot& Slot;
    JointRecord(const JointRecord&) = delete;
    JointRecord& operator=(const JointRecord&) = delete;
    ~JointRecord() { btAlignedFree(Spare); }

    std::unique_ptr<btTypedConstraint> Constraint;
    // The memory of the joint's last constraint (destroyed), given back to Bullet only when the
    // joint makes its next one, which then takes it over: a joint parked or remade keeps its
    // share of Bullet's memory.
    void* Spare = nullptr;
    // What the constraint was made from: a remake is due when any of these changes.
    BodyRecord* BuiltBody = nullptr;
    BodyRecord* BuiltConnected = nullptr;
    std::uint32_t BuiltBodyRevision = 0;
    std::uint32_t BuiltConnectedRevision = 0;
    // Registration order: the order of the world's list of joints.
    std::uint64_t Sequence = 0;
    // The constraint is in Bullet's world (while one of the bodies is simulated).
    bool InWorld = false;
    bool Dirty = true;
    // On the world's list of joints to look at when joints are next due (see m_QueuedJoints).
    bool Queued = false;
};

// A body's simulation state, owned by the world while the body is in it; the body holds
// `Handle`, which the world clears when the record goes.
struct BodyRecord {
    BodyRecord(PhysicsWorld& world, PhysicsBody& body, BodyRecord*& handle)
        : World(world), Owner(body), Handle(handle), Object(body.GetSceneObject()), ObjectTransform(body.GetTransform())
    {
    }

    PhysicsWorld& World;
    PhysicsBody& Owner;
    BodyRecord*& Handle;
    // The body's object and its transform, which the sync reads every step for every body, and
    // the rest of what it reads then, side by side: most bodies have not moved, and the sync of
    // one costs the cache lines it touches.
    SceneObject& Object;
    Transform& ObjectTransform;
    // The transform's revision when the world last read or wrote it (SyncedPose).
    std::uint64_t SyncedRevision = 0;
    int SyncedLayer = 0;
    // Left out of Bullet's world since it was last in it.
    bool OutOfWorld = false;
    std::unique_ptr<btCompoundShape> Compound;
    std::unique_ptr<bullet::RigidBody> RigidBody;
    // Solid colliders in compound-child order, and the triggers that belong to the body.
    std::vector<ColliderRecord*> Solids;
    std::vector<ColliderRecord*> Triggers;
    // The joints whose constraints are built on the body, in registration order.
    std::vector<JointRecord*> Joints;
    // Centre of mass in the object's frame (rotation only, m): the Bullet body's frame is the
    // object's pose shifted by it.
    Vector3 CenterOfMass;
    // Principal moments about the centre of mass for the body's mass (kg m^2).
    Vector3 LocalInertia{0.1f, 0.1f, 0.1f};
    // The object's world pose when the world last read or wrote the transform.
    Pose SyncedPose;
    Vector3 MoveTarget;
    Quaternion RotateTarget;
    // The test of rest (PhysicsWorld.cpp): how far the body travelled (m) and turned (rad, about
    // the world axes) in the current window, and how long the window has run (s).
    struct RestTest {
        btVector3 Travel{0.0f, 0.0f, 0.0f};
        btVector3 Turn{0.0f, 0.0f, 0.0f};
        btScalar Window = 0.0f;
    };
    RestTest Rest;
    std::uint64_t Sequence = 0;
    // Bumped whenever the Bullet body's frame moves relative to the object (joints rebuild then).
    std::uint32_t Revision = 0;
    int Depth = 0;
    // Joints of the body that are in Bullet's world, and that have a constraint at all.
    int WorldJoints = 0;
    int Constraints = 0;
    bool HasMoveTarget = false;
    bool HasRotateTarget = false;
    // On the world's list of moves to apply at the next step.
    bool MoveQueued = false;
    bool MovedThisStep = false;
    bool ShapeDirty = true;
    // On the world's list of bodies to rebuild at the next flush.
    bool RebuildQueued = false;
    // The Bullet body is due at SyncedPose but not put there yet: a body Bullet does not hold is
    // placed only when something reads or uses its frame (PlacedBody).
    bool PlacementPending = false;
    // Where the body is on the world's list of dynamic bodies; -1 while it is kinematic.
    int DynamicSlot = -1;
};

// Not in the world; part of its body's shape; a collision object of its own.
enum class ColliderPlacement : std::uint8_t { None, BodyPart, Standalone };

// A collider's simulation state, owned by the world while the collider is in it; the collider
// holds `Handle`, which the world clears when the record goes.
struct ColliderRecord {
    ColliderRecord(PhysicsWorld& world, Collider& collider, ColliderRecord*& handle)
        : World(world), Owner(collider), Handle(handle)
    {
    }

    PhysicsWorld& World;
    Collider& Owner;
    ColliderRecord*& Handle;
    BodyRecord* Body = nullptr;
    // What the sync reads for every collider every step, side by side (as in BodyRecord).
    // The transform's revision when SyncedPose was last compared with it (0: compare again).
    std::uint64_t SyncedRevision = 0;
    ColliderPlacement Placement = ColliderPlacement::None;
    bool ShapeDirty = true;
    // On the world's lists of colliders to place again, and of shapes to build again, at the next
    // flush.
    bool PlacementQueued = false;
    bool ShapeQueued = false;
    int SyncedLayer = 0;
    // Registration order: the world places and rebuilds colliders in it.
    std::uint64_t Sequence = 0;
    std::unique_ptr<btCollisionShape> Shape;
    // The collider's own collision object when it is standalone.
    std::unique_ptr<btCollisionObject> Object;
    // What the world last read from the transform: the shape's world pose for a standalone
    // collider, its pose relative to the body's object for a body part.
    Pose SyncedPose;
    Vector3 ShapeScale{1.0f, 1.0f, 1.0f};
};

namespace worldhelp {

// Builds `slot`'s object afresh: in the memory it has when it has one (a parked record's), so
// that the object is as new and nothing is allocated for it.
template <typename T, typename... Args>
void Remake(std::unique_ptr<T>& slot, Args&&... args)
{
    if (slot == nullptr) {
        slot = std::make_unique<T>(std::forward<Args>(args)...);
        return;
    }
    T* object = slot.get();
    std::destroy_at(object);
    ::new (static_cast<void*>(object)) T(std::forward<Args>(args)...);
}

// Takes the parked record of `owner` out of `parked`; null when there is none.
template <typename Record, typename Owner>
std::unique_ptr<Record> TakeParked(std::vector<std::unique_ptr<Record>>& parked, const Owner& owner)
{
    for (std::unique_ptr<Record>& record : parked) {
        if (&record->Owner == &owner) {
            std::unique_ptr<Record> taken = std::move(record);
            record = std::move(parked.back());
            parked.pop_back();
            return taken;
        }
    }
    return nullptr;
}

// Room in `list` for `count` entries, growing it at least twofold when it grows at all.
template <typename Entry>
void ReserveRoom(std::vector<Entry>& list, std::size_t count)
{
    if (list.capacity() < count) {
        list.reserve(std::max(count, 2 * list.capacity()));
    }
}

// Room for every record of a kind, alive or parked, in both lists: moving one from one list to
// the other never allocates.
template <typename Record>
void ReserveRecords(std::vector<std::unique_ptr<Record>>& live, std::vector<std::unique_ptr<Record>>& parked)
{
    const std::size_t records = live.size() + parked.size() + 1;
    ReserveRoom(live, records);
    ReserveRoom(parked, records);
}

// Moves `record` from `live` to the end of `parked`.
template <typename Record>
void Park(std::vector<std::unique_ptr<Record>>& live, std::vector<std::unique_ptr<Record>>& parked, Record& record)
{
    const auto found = std::find_if(live.begin(), live.end(),
                                    [&record](const std::unique_ptr<Record>& entry) { return entry.get() == &record; });
    parked.push_back(std::move(*found));
    live.erase(found);
}

using bullet::FromBullet;
using bullet::ToBullet;

inline int LayerGroup(int layer) { return static_cast<int>(1u << layer); }
inline int LayerMask(int layer) { return static_cast<int>(Physics::LayerCollisionMask(layer)); }
// What tells one hierarchy from another in the pair filter: the root object's instance id.
inline int HierarchyKey(Transform& transform) { return transform.Root().GetSceneObject().InstanceId(); }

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

// The body's Bullet object, at the pose the last sync gave it. A kinematic body out of Bullet's
// world (a living character's bone) follows its transform every step, and nothing looks at it
// until it joins the world or game code asks where it is: the sync only notes the pose, and the
// Bullet body is put there here, as the sync would have put it.
inline btRigidBody& PlacedBody(BodyRecord& body)
{
    if (body.PlacementPending) {
        body.PlacementPending = false;
        const btTransform frame = ToBullet(body.SyncedPose) * Offset(body.CenterOfMass);
        body.RigidBody->setWorldTransform(frame);
        body.RigidBody->setInterpolationWorldTransform(frame);
    }
    return *body.RigidBody;
}

// The world pose of the body's object as the simulation has it.
inline Pose ObjectPose(BodyRecord& body)
{
    const btTransform& frame = PlacedBody(body).getWorldTransform();
    const Quaternion rotation = FromBullet(frame.getRotation()).Normalized();
    return {FromBullet(frame.getOrigin()) - rotation * body.CenterOfMass, rotation};
}

// The pose of a collider's shape in world space.
inline Pose WorldShapePose(const Collider& collider)
{
    const Transform& transform = collider.GetTransform();
    return {transform.TransformPoint(collider.ShapeCenter()), transform.Rotation()};
}

// A collider's shape is scaled by the absolute world scale of its object.
inline Vector3 WorldScale(const Collider& collider)
{
    const Vector3 scale = collider.GetTransform().LossyScale();
    return {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
}

} // namespace worldhelp

} // namespace engine
