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

void PhysicsWorld::AddBody(PhysicsBody& body)
{
    assert(body.m_World == nullptr);
    body.m_World = this;
    body.m_Sequence = m_NextSequence++;
    body.m_CenterOfMass = Vector3::Zero();
    body.m_SyncedPose = posepath::WorldPose(body.GetTransform());
    body.m_SyncedRevision = body.GetTransform().Revision();
    body.m_HasMoveTarget = false;
    body.m_HasRotateTarget = false;
    body.m_WorldJoints = 0;
    body.m_OutOfWorld = false;
    body.m_Compound = std::make_unique<btCompoundShape>(false, 4);

    // Mass properties are set for real once the body's colliders are in (RebuildBody).
    const btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, body.m_Compound.get());
    body.m_RigidBody = std::make_unique<btRigidBody>(info);
    btRigidBody& rigidBody = *body.m_RigidBody;
    rigidBody.setWorldTransform(ToBullet(body.m_SyncedPose));
    rigidBody.setInterpolationWorldTransform(ToBullet(body.m_SyncedPose));
    rigidBody.setUserPointer(&body);
    rigidBody.setUserIndex(bullet::BodyObjectKind);
    rigidBody.setUserIndex2(body.InstanceId());
    rigidBody.setFlags(rigidBody.getFlags() | BT_DISABLE_WORLD_GRAVITY);

    m_Bodies.push_back(&body);
    m_WriteOrder.push_back(&body);
    m_JointsDirty = true; // a joint on its object, or connected to it, may act now
    ApplyBodyType(body);
    MarkBodyDirty(body);
    // The new body may take colliders from a body further up, or static ones.
    MarkAttachmentsDirty();
}

void PhysicsWorld::RemoveBody(PhysicsBody& body)
{
    assert(body.m_World == this);
    // Constraints point at the rigid body: they go first.
    for (const std::unique_ptr<JointRecord>& joint : m_Joints) {
        if (joint->BuiltBody == &body || joint->BuiltConnected == &body) {
            DestroyJointConstraint(*joint);
            MarkJointDirty(*joint);
        }
    }
    // Its colliders are placed afresh at the next flush: on a body further up, or static.
    WakeTouching(body.m_RigidBody.get());
    RemoveBodyObject(body);
    body.m_RigidBody->setCollisionShape(body.m_Compound.get());
    btCompoundShape& compound = *body.m_Compound;
    while (compound.getNumChildShapes() > 0) {
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    }
    for (ColliderRecord* solid : body.m_Solids) {
        solid->Placement = ColliderPlacement::None;
        solid->Body = nullptr;
    }
    body.m_Solids.clear();
    while (!body.m_Triggers.empty()) {
        UnplaceCollider(*body.m_Triggers.back());
    }
    body.m_RigidBody.reset();
    body.m_Compound.reset();
    body.m_World = nullptr;
    std::erase(m_Bodies, &body);
    std::erase(m_WriteOrder, &body);
    m_JointsDirty = true;
    MarkAttachmentsDirty();
}

bool PhysicsWorld::WantsBodyInWorld(const PhysicsBody& body)
{
    // A kinematic body with nothing to collide with and no joint to a simulated body (the bones of
    // a living character's ragdoll) has no effect on the simulation: Bullet never sees it, so it
    // costs no bounds, no broadphase proxy and no pass of the step.
    return !body.m_IsKinematic || body.m_WorldJoints > 0 || !IsShapeless(*body.m_RigidBody);
}

void PhysicsWorld::AddBodyObject(PhysicsBody& body)
{
    btRigidBody& rigidBody = *body.m_RigidBody;
    const int layer = body.GetSceneObject().Layer();
    body.m_SyncedLayer = layer;
    if (!WantsBodyInWorld(body)) {
        body.m_OutOfWorld = true;
        return;
    }
    if (body.m_OutOfWorld && body.m_IsKinematic) {
        // Bullet derives a kinematic body's velocity from its last two poses: moves made while
        // it was out of the world are not a velocity.
        rigidBody.setInterpolationWorldTransform(rigidBody.getWorldTransform());
    }
    body.m_OutOfWorld = false;
    m_Bullet->World.addRigidBody(&rigidBody, LayerGroup(layer), LayerMask(layer));
    if (body.m_IsKinematic) {
        rigidBody.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rigidBody.forceActivationState(ACTIVE_TAG);
        rigidBody.activate(true);
    }
}

void PhysicsWorld::RemoveBodyObject(PhysicsBody& body)
{
    if (body.m_RigidBody != nullptr && body.m_RigidBody->getBroadphaseHandle() != nullptr) {
        m_Bullet->World.removeRigidBody(body.m_RigidBody.get());
    }
}

void PhysicsWorld::UpdateBodyMembership(PhysicsBody& body)
{
    const bool inWorld = body.m_RigidBody->getBroadphaseHandle() != nullptr;
    if (inWorld == WantsBodyInWorld(body)) {
        return;
    }
    if (inWorld) {
        WakeTouching(body.m_RigidBody.get());
        RemoveBodyObject(body);
        body.m_OutOfWorld = true;
    } else {
        AddBodyObject(body);
    }
}

void PhysicsWorld::ApplyBodyType(PhysicsBody& body)
{
    btRigidBody& rigidBody = *body.m_RigidBody;
    RemoveBodyObject(body);
    int flags = rigidBody.getCollisionFlags();
    flags = body.m_IsKinematic ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT)
                               : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    rigidBody.setCollisionFlags(flags);
    if (body.m_IsKinematic) {
        rigidBody.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    } else {
        rigidBody.setMassProps(body.m_Mass, ToBullet(body.m_LocalInertia));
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
    for (const std::unique_ptr<JointRecord>& joint : m_Joints) {
        if (joint->BuiltBody == &body || joint->BuiltConnected == &body) {
            UpdateJointMembership(*joint);
        }
    }
    UpdateBodyMembership(body);
}

void PhysicsWorld::TeleportBody(PhysicsBody& body, const Pose& pose)
{
    btRigidBody& rigidBody = *body.m_RigidBody;
    const btTransform frame = ToBullet(pose) * Offset(body.m_CenterOfMass);
    rigidBody.setWorldTransform(frame);
    rigidBody.setInterpolationWorldTransform(frame);
    if (!body.m_IsKinematic) {
        rigidBody.activate(true);
    }
    UpdateBounds(m_Bullet->World, rigidBody);
    body.m_HasMoveTarget = false;
    body.m_HasRotateTarget = false;
    Transform& transform = body.GetTransform();
    transform.SetPositionAndRotation(pose.Position, pose.Rotation);
    body.m_SyncedPose = posepath::WorldPose(transform);
    body.m_SyncedRevision = transform.Revision();
    for (ColliderRecord* trigger : body.m_Triggers) {
        SyncCollider(*trigger);
    }
}

void PhysicsWorld::ApplyBodySettings(PhysicsBody& body)
{
    btRigidBody& rigidBody = *body.m_RigidBody;
    rigidBody.setDamping(body.m_Drag, body.m_AngularDrag);
    rigidBody.setSleepingThresholds(body.m_SleepLinearSpeed, body.m_SleepAngularSpeed);
    rigidBody.setFriction(body.m_Friction);
    rigidBody.setAngularFactor(body.m_FreezeRotation ? 0.0f : 1.0f);
    const bool gravity = body.m_UseGravity && !body.m_IsKinematic;
    rigidBody.setGravity(gravity ? ToBullet(m_Gravity) : btVector3(0.0f, 0.0f, 0.0f));
    if (!body.m_IsKinematic) {
        rigidBody.activate(true);
    }
}

void PhysicsWorld::SetBodyShape(PhysicsBody& body, btCollisionShape& shape)
{
    btRigidBody& rigidBody = *body.m_RigidBody;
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

void PhysicsWorld::RebuildBody(PhysicsBody& body)
{
    body.m_ShapeDirty = false;
    const Pose objectPose = body.ObjectPose();
    ClearBodyShape(body);
    const SolidShapes solids = BuildSolidShapes(body);
    btVector3 inertia;
    btCollisionShape& shape = ChooseBodyShape(body, solids, inertia);
    ApplyMassProperties(body, inertia);
    MoveCenterOfMass(body, objectPose, solids.CenterOfMass);
    InstallBodyShape(body, shape);
    UpdateBodyMembership(body);
}

void PhysicsWorld::ClearBodyShape(PhysicsBody& body)
{
    // The colliders' shapes may be remade next: nothing may point at them meanwhile.
    btCompoundShape& compound = *body.m_Compound;
    SetBodyShape(body, compound);
    while (compound.getNumChildShapes() > 0) {
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    }
}

PhysicsWorld::SolidShapes PhysicsWorld::BuildSolidShapes(PhysicsBody& body)
{
    // Shapes and places first; the centre of mass is their volume-weighted centre.
    float volume = 0.0f;
    Vector3 weighted;
    SolidShapes solids;
    for (ColliderRecord* solid : body.m_Solids) {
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
            posepath::RelativePose(solid->Owner.GetTransform(), body.GetTransform(), solid->Owner.ShapeCenter());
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

btCollisionShape& PhysicsWorld::ChooseBodyShape(PhysicsBody& body, const SolidShapes& solids, btVector3& inertia)
{
    // One shape that is not turned against the body is the body's shape itself (the common case:
    // a character's capsule, a bone's collider); anything else is a compound. Pairs of compounds
    // make Bullet allocate whenever they meet, lone shapes never do.
    inertia.setValue(0.1f * body.m_Mass, 0.1f * body.m_Mass, 0.1f * body.m_Mass); // a half-metre ball
    btCompoundShape& compound = *body.m_Compound;
    if (solids.Count == 1 && std::fabs(solids.Lone->SyncedPose.Rotation.w) > 1.0f - 1e-6f) {
        btCollisionShape& shape = *solids.Lone->Shape;
        shape.calculateLocalInertia(body.m_Mass, inertia);
        return shape;
    }
    if (solids.Count > 0) {
        for (ColliderRecord* solid : body.m_Solids) {
            if (solid->Shape != nullptr) {
                const Pose child{solid->SyncedPose.Position - solids.CenterOfMass, solid->SyncedPose.Rotation};
                compound.addChildShape(ToBullet(child), solid->Shape.get());
            }
        }
        compound.recalculateLocalAabb();
        compound.calculateLocalInertia(body.m_Mass, inertia); // from its bounding box
    }
    return compound;
}

void PhysicsWorld::ApplyMassProperties(PhysicsBody& body, const btVector3& inertia)
{
    body.m_LocalInertia = FromBullet(inertia);
    if (!body.m_IsKinematic) {
        body.m_RigidBody->setMassProps(body.m_Mass, inertia);
        body.m_RigidBody->updateInertiaTensor();
    }
}

void PhysicsWorld::MoveCenterOfMass(PhysicsBody& body, const Pose& objectPose, const Vector3& centerOfMass)
{
    if (centerOfMass == body.m_CenterOfMass) {
        return;
    }
    body.m_CenterOfMass = centerOfMass;
    const btTransform frame = ToBullet(objectPose) * Offset(centerOfMass);
    body.m_RigidBody->setWorldTransform(frame);
    body.m_RigidBody->setInterpolationWorldTransform(frame);
    ++body.m_Revision; // joints rebuild around the new frame
    m_JointsDirty = true;
}

void PhysicsWorld::InstallBodyShape(PhysicsBody& body, btCollisionShape& shape)
{
    btRigidBody& rigidBody = *body.m_RigidBody;
    SetBodyShape(body, shape);
    if (&shape == body.m_Compound.get() && rigidBody.getBroadphaseHandle() != nullptr) {
        // Cached contacts refer to the old children.
        m_Bullet->Broadphase.getOverlappingPairCache()->cleanProxyFromPairs(rigidBody.getBroadphaseHandle(),
                                                                            &m_Bullet->Dispatcher);
        UpdateBounds(m_Bullet->World, rigidBody);
    }
    if (!body.m_IsKinematic) {
        rigidBody.activate(true);
    }
}

} // namespace engine
