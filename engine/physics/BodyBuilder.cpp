// Bodies: registration, membership of Bullet's world, type and settings, and the rebuild of a
// body's shape and mass from its solid colliders.

#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PosePath.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

using namespace worldhelp;

void PhysicsWorld::AddBody(PhysicsBody& component, BodyRecord*& handle)
{
    assert(handle == nullptr);
    std::unique_ptr<BodyRecord> record = TakeParked(m_ParkedBodies, component);
    if (record != nullptr) {
        // A new record in the parked one's memory, with its Bullet objects and lists to remake.
        std::unique_ptr<btCompoundShape> compound = std::move(record->Compound);
        std::unique_ptr<bullet::RigidBody> rigidBody = std::move(record->RigidBody);
        std::vector<ColliderRecord*> solids = std::move(record->Solids);
        std::vector<ColliderRecord*> triggers = std::move(record->Triggers);
        std::vector<JointRecord*> joints = std::move(record->Joints);
        std::destroy_at(record.get());
        std::construct_at(record.get(), *this, component, handle);
        record->Compound = std::move(compound);
        record->RigidBody = std::move(rigidBody);
        record->Solids = std::move(solids);
        record->Triggers = std::move(triggers);
        record->Joints = std::move(joints);
        record->Solids.clear();
        record->Triggers.clear();
        record->Joints.clear();
    } else {
        record = std::make_unique<BodyRecord>(*this, component, handle);
        ReserveRecords(m_Bodies, m_ParkedBodies);
        const std::size_t records = m_Bodies.size() + m_ParkedBodies.size() + 1;
        for (std::vector<BodyRecord*>* list :
             {&m_QueuedMoves, &m_MovedBodies, &m_DynamicBodies, &m_WriteOrder, &m_QueuedRebuilds}) {
            ReserveRoom(*list, records);
        }
        // Room for the colliders the body takes later (a bone's, at a death).
        record->Solids.reserve(4);
        // and for the joints built on it (a bone's own and its children's).
        record->Joints.reserve(6);
        m_CapacityDirty = true;
    }
    m_Bodies.push_back(std::move(record));
    handle = m_Bodies.back().get();
    BodyRecord& body = *handle;
    body.Sequence = m_NextSequence++;
    body.CenterOfMass = Vector3::Zero();
    body.SyncedPose = posepath::WorldPose(body.Owner.GetTransform());
    body.SyncedRevision = body.Owner.GetTransform().Revision();
    body.HasMoveTarget = false;
    body.HasRotateTarget = false;
    body.WorldJoints = 0;
    body.OutOfWorld = false;
    Remake(body.Compound, false, 4);

    // Mass properties are set for real once the body's colliders are in (RebuildBody).
    const btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, body.Compound.get());
    Remake(body.RigidBody, info);
    btRigidBody& rigidBody = *body.RigidBody;
    rigidBody.setWorldTransform(ToBullet(body.SyncedPose));
    rigidBody.setInterpolationWorldTransform(ToBullet(body.SyncedPose));
    rigidBody.setUserPointer(&body.Owner);
    rigidBody.setUserIndex(bullet::BodyObjectKind);
    rigidBody.setUserIndex2(body.Owner.InstanceId());
    rigidBody.setFlags(rigidBody.getFlags() | BT_DISABLE_WORLD_GRAVITY);

    m_SolverIterationsDirty = true;
    m_JointsDirty = true; // a joint on its object, or connected to it, may act now
    ApplyBodyType(body);
    MarkBodyDirty(body);
    // The new body may take colliders from a body further up, or static ones.
    QueuePlacementsUnder(body);
}

BodyRecord* PhysicsWorld::InWorld(const PhysicsBody& body) const
{
    BodyRecord* record = body.WorldRecord();
    return record != nullptr && &record->World == this ? record : nullptr;
}

void PhysicsWorld::RemoveBody(BodyRecord& body)
{
    assert(&body.World == this);
    // Constraints point at the rigid body: they go first (each leaves the body's list).
    while (!body.Joints.empty()) {
        JointRecord& joint = *body.Joints.front();
        DestroyJointConstraint(joint);
        MarkJointDirty(joint);
    }
    // Its colliders are placed afresh at the next flush: on a body further up, or static.
    m_AttachmentsDirty = true;
    for (ColliderRecord* collider : body.Solids) {
        MarkAttachmentsDirty(*collider);
    }
    for (ColliderRecord* collider : body.Triggers) {
        MarkAttachmentsDirty(*collider);
    }
    if (body.RebuildQueued) {
        body.RebuildQueued = false;
        std::erase(m_QueuedRebuilds, &body);
    }
    WakeTouching(body.RigidBody.get());
    RemoveBodyObject(body);
    body.RigidBody->setCollisionShape(body.Compound.get());
    btCompoundShape& compound = *body.Compound;
    while (compound.getNumChildShapes() > 0) {
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    }
    for (ColliderRecord* solid : body.Solids) {
        solid->Placement = ColliderPlacement::None;
        solid->Body = nullptr;
    }
    body.Solids.clear();
    while (!body.Triggers.empty()) {
        UnplaceCollider(*body.Triggers.back());
    }
    // The rigid body and the compound stay with the parked record, out of Bullet's world.
    body.Handle = nullptr;
    std::erase(m_QueuedMoves, &body);
    std::erase(m_MovedBodies, &body);
    SetDynamicSlot(body, false);
    m_SolverIterationsDirty = true;
    Park(m_Bodies, m_ParkedBodies, body);
    m_JointsDirty = true;
    m_Dirty = true;
}

bool PhysicsWorld::WantsBodyInWorld(const BodyRecord& body)
{
    // A kinematic body with nothing to collide with and no joint to a simulated body (the bones of
    // a living character's ragdoll) has no effect on the simulation: Bullet never sees it, so it
    // costs no bounds, no broadphase proxy and no pass of the step.
    return !body.Owner.IsKinematic() || body.WorldJoints > 0 || !IsShapeless(*body.RigidBody);
}

void PhysicsWorld::AddBodyObject(BodyRecord& body)
{
    btRigidBody& rigidBody = PlacedBody(body);
    const int layer = body.Owner.GetSceneObject().Layer();
    body.SyncedLayer = layer;
    if (!WantsBodyInWorld(body)) {
        body.OutOfWorld = true;
        return;
    }
    if (body.OutOfWorld && body.Owner.IsKinematic()) {
        // Bullet derives a kinematic body's velocity from its last two poses: moves made while
        // it was out of the world are not a velocity.
        rigidBody.setInterpolationWorldTransform(rigidBody.getWorldTransform());
    }
    body.OutOfWorld = false;
    rigidBody.setUserIndex3(HierarchyKey(body.ObjectTransform));
    m_Bullet->World.addRigidBody(&rigidBody, LayerGroup(layer), LayerMask(layer));
    if (body.Owner.IsKinematic()) {
        rigidBody.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rigidBody.forceActivationState(ACTIVE_TAG);
        rigidBody.activate(true);
    }
}

void PhysicsWorld::RemoveBodyObject(BodyRecord& body)
{
    if (body.RigidBody != nullptr && body.RigidBody->getBroadphaseHandle() != nullptr) {
        m_Bullet->World.removeRigidBody(body.RigidBody.get());
    }
}

void PhysicsWorld::UpdateBodyMembership(BodyRecord& body)
{
    const bool inWorld = body.RigidBody->getBroadphaseHandle() != nullptr;
    if (inWorld == WantsBodyInWorld(body)) {
        return;
    }
    if (inWorld) {
        WakeTouching(body.RigidBody.get());
        RemoveBodyObject(body);
        body.OutOfWorld = true;
    } else {
        AddBodyObject(body);
    }
}

void PhysicsWorld::ApplyBodyType(BodyRecord& body)
{
    btRigidBody& rigidBody = PlacedBody(body);
    SetDynamicSlot(body, !body.Owner.IsKinematic());
    RemoveBodyObject(body);
    int flags = rigidBody.getCollisionFlags();
    flags = body.Owner.IsKinematic() ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT)
                               : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    rigidBody.setCollisionFlags(flags);
    if (body.Owner.IsKinematic()) {
        rigidBody.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    } else {
        rigidBody.setMassProps(body.Owner.Mass(), ToBullet(body.LocalInertia));
    }
    rigidBody.updateInertiaTensor();
    // A switch starts from rest: a kinematic body's last move says nothing about a dynamic one.
    rigidBody.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rigidBody.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rigidBody.clearForces();
    rigidBody.setInterpolationWorldTransform(rigidBody.getWorldTransform());
    AddBodyObject(body);
    ApplyBodySettings(body);
    // Joints act only while one of their bodies is simulated.
    for (JointRecord* joint : body.Joints) {
        UpdateJointMembership(*joint);
    }
    UpdateBodyMembership(body);
}

void PhysicsWorld::SetDynamicSlot(BodyRecord& body, bool dynamic)
{
    if (dynamic == (body.DynamicSlot >= 0)) {
        return;
    }
    if (dynamic) {
        body.DynamicSlot = static_cast<int>(m_DynamicBodies.size());
        m_DynamicBodies.push_back(&body);
        return;
    }
    BodyRecord* last = m_DynamicBodies.back();
    m_DynamicBodies[static_cast<std::size_t>(body.DynamicSlot)] = last;
    last->DynamicSlot = body.DynamicSlot;
    m_DynamicBodies.pop_back();
    body.DynamicSlot = -1;
}

void PhysicsWorld::PlaceRigidBody(BodyRecord& body, const Pose& pose)
{
    body.PlacementPending = false;
    btRigidBody& rigidBody = *body.RigidBody;
    const btTransform frame = ToBullet(pose) * Offset(body.CenterOfMass);
    // The previous pose too: a jump is no motion, and a kinematic body must not take it for one.
    rigidBody.setWorldTransform(frame);
    rigidBody.setInterpolationWorldTransform(frame);
    if (!body.Owner.IsKinematic()) {
        rigidBody.activate(true);
    }
    UpdateBounds(m_Bullet->World, rigidBody);
}

void PhysicsWorld::TeleportBody(BodyRecord& body, const Pose& pose)
{
    PlaceRigidBody(body, pose);
    body.HasMoveTarget = false;
    body.HasRotateTarget = false;
    Transform& transform = body.Owner.GetTransform();
    transform.SetPositionAndRotation(pose.Position, pose.Rotation);
    body.SyncedPose = posepath::WorldPose(transform);
    body.SyncedRevision = transform.Revision();
    for (ColliderRecord* trigger : body.Triggers) {
        SyncCollider(*trigger);
    }
}

void PhysicsWorld::ApplyBodySettings(BodyRecord& body)
{
    btRigidBody& rigidBody = *body.RigidBody;
    rigidBody.setDamping(body.Owner.Drag(), body.Owner.AngularDrag());
    rigidBody.setSleepingThresholds(body.Owner.SleepLinearSpeed(), body.Owner.SleepAngularSpeed());
    rigidBody.setFriction(body.Owner.Friction());
    rigidBody.setAngularFactor(body.Owner.FreezeRotation() ? 0.0f : 1.0f);
    const bool gravity = body.Owner.UseGravity() && !body.Owner.IsKinematic();
    rigidBody.setGravity(gravity ? ToBullet(m_Gravity) : btVector3(0.0f, 0.0f, 0.0f));
    if (!body.Owner.IsKinematic()) {
        rigidBody.activate(true);
    }
}

void PhysicsWorld::SetBodyShape(BodyRecord& body, btCollisionShape& shape)
{
    btRigidBody& rigidBody = *body.RigidBody;
    if (rigidBody.getCollisionShape() == &shape) {
        return;
    }
    // Out of the world and back, so that no cached pair or bound keeps the old shape.
    const bool inWorld = rigidBody.getBroadphaseHandle() != nullptr;
    if (inWorld) {
        WakeTouching(&rigidBody);
        RemoveBodyObject(body);
    }
    rigidBody.setCollisionShape(&shape);
    if (inWorld) {
        AddBodyObject(body);
    }
}

void PhysicsWorld::RebuildBody(BodyRecord& body)
{
    body.ShapeDirty = false;
    const Pose objectPose = ObjectPose(body);
    ClearBodyShape(body);
    const SolidShapes solids = BuildSolidShapes(body);
    btVector3 inertia;
    btCollisionShape& shape = ChooseBodyShape(body, solids, inertia);
    ApplyMassProperties(body, inertia);
    MoveCenterOfMass(body, objectPose, solids.CenterOfMass);
    InstallBodyShape(body, shape);
    UpdateBodyMembership(body);
}

void PhysicsWorld::ClearBodyShape(BodyRecord& body)
{
    // The colliders' shapes may be remade next: nothing may point at them meanwhile.
    btCompoundShape& compound = *body.Compound;
    SetBodyShape(body, compound);
    while (compound.getNumChildShapes() > 0) {
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    }
}

PhysicsWorld::SolidShapes PhysicsWorld::BuildSolidShapes(BodyRecord& body)
{
    // Shapes and places first; the centre of mass is their volume-weighted centre.
    float volume = 0.0f;
    Vector3 weighted;
    SolidShapes solids;
    for (ColliderRecord* solid : body.Solids) {
        const Vector3 scale = WorldScale(solid->Owner);
        if (solid->ShapeDirty || solid->Shape == nullptr || scale != solid->ShapeScale) {
            solid->Shape = solid->Owner.BuildShape(scale);
            solid->ShapeScale = scale;
            solid->ShapeDirty = false;
            if (solid->Shape != nullptr) {
                solid->Shape->setUserPointer(&solid->Owner);
            }
        }
        solid->SyncedPose =
            posepath::RelativePose(solid->Owner.GetTransform(), body.Owner.GetTransform(), solid->Owner.ShapeCenter());
        solid->SyncedRevision = 0;
        if (solid->Shape != nullptr) {
            const float v = solid->Owner.ShapeVolume(scale);
            volume += v;
            weighted += solid->SyncedPose.Position * v;
            solids.Lone = solid;
            ++solids.Count;
        }
    }
    solids.CenterOfMass = solids.Count == 1 ? solids.Lone->SyncedPose.Position
                          : volume > 0.0f   ? weighted / volume
                                            : Vector3::Zero();
    return solids;
}

btCollisionShape& PhysicsWorld::ChooseBodyShape(BodyRecord& body, const SolidShapes& solids, btVector3& inertia)
{
    // One shape that is not turned against the body is the body's shape itself (the common case:
    // a character's capsule, a bone's collider); anything else is a compound. Pairs of compounds
    // make Bullet allocate whenever they meet, lone shapes never do.
    inertia.setValue(0.1f * body.Owner.Mass(), 0.1f * body.Owner.Mass(), 0.1f * body.Owner.Mass()); // a half-metre ball
    btCompoundShape& compound = *body.Compound;
    if (solids.Count == 1 && std::fabs(solids.Lone->SyncedPose.Rotation.w) > 1.0f - 1e-6f) {
        btCollisionShape& shape = *solids.Lone->Shape;
        shape.calculateLocalInertia(body.Owner.Mass(), inertia);
        return shape;
    }
    if (solids.Count > 0) {
        for (ColliderRecord* solid : body.Solids) {
            if (solid->Shape != nullptr) {
                const Pose child{solid->SyncedPose.Position - solids.CenterOfMass, solid->SyncedPose.Rotation};
                compound.addChildShape(ToBullet(child), solid->Shape.get());
            }
        }
        compound.recalculateLocalAabb();
        compound.calculateLocalInertia(body.Owner.Mass(), inertia); // from its bounding box
    }
    return compound;
}

void PhysicsWorld::ApplyMassProperties(BodyRecord& body, const btVector3& inertia)
{
    body.LocalInertia = FromBullet(inertia);
    if (!body.Owner.IsKinematic()) {
        body.RigidBody->setMassProps(body.Owner.Mass(), inertia);
        body.RigidBody->updateInertiaTensor();
    }
}

void PhysicsWorld::MoveCenterOfMass(BodyRecord& body, const Pose& objectPose, const Vector3& centerOfMass)
{
    if (centerOfMass == body.CenterOfMass) {
        return;
    }
    body.CenterOfMass = centerOfMass;
    const btTransform frame = ToBullet(objectPose) * Offset(centerOfMass);
    body.RigidBody->setWorldTransform(frame);
    body.RigidBody->setInterpolationWorldTransform(frame);
    ++body.Revision; // joints rebuild around the new frame
    for (JointRecord* joint : body.Joints) {
        QueueJoint(*joint);
    }
    m_JointsDirty = true;
}

void PhysicsWorld::InstallBodyShape(BodyRecord& body, btCollisionShape& shape)
{
    btRigidBody& rigidBody = *body.RigidBody;
    SetBodyShape(body, shape);
    if (&shape == body.Compound.get() && rigidBody.getBroadphaseHandle() != nullptr) {
        // Cached contacts refer to the old children.
        m_Bullet->Broadphase.getOverlappingPairCache()->cleanProxyFromPairs(rigidBody.getBroadphaseHandle(),
                                                                            &m_Bullet->Dispatcher);
        UpdateBounds(m_Bullet->World, rigidBody);
    }
    if (!body.Owner.IsKinematic()) {
        rigidBody.activate(true);
    }
}

} // namespace engine
