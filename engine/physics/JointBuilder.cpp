// Joints: registration, the rebuild of a joint's constraint from its definition and its bodies'
// poses, and the constraint's membership of Bullet's world.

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
#include <cstddef>
#include <utility>

namespace engine {

using namespace worldhelp;

void PhysicsWorld::AddJoint(Joint& joint, JointSlot& slot)
{
    assert(slot.Record == nullptr);
    std::unique_ptr<JointRecord> record = TakeParked(m_ParkedJoints, joint);
    if (record != nullptr) {
        // A new record in the parked one's memory, keeping the old constraint's for the next.
        void* spare = std::exchange(record->Spare, nullptr);
        std::destroy_at(record.get());
        std::construct_at(record.get(), *this, joint, slot);
        record->Spare = spare;
    } else {
        record = std::make_unique<JointRecord>(*this, joint, slot);
        ReserveRecords(m_Joints, m_ParkedJoints);
        ReserveRoom(m_QueuedJoints, m_Joints.size() + m_ParkedJoints.size() + 1);
        m_CapacityDirty = true;
    }
    m_Joints.push_back(std::move(record));
    slot.Record = m_Joints.back().get();
    slot.Record->Sequence = m_NextJointSequence++;
    MarkJointDirty(*slot.Record);
}

void PhysicsWorld::RemoveJoint(JointRecord& joint)
{
    assert(&joint.World == this);
    // The constraint leaves Bullet's world; its memory stays with the parked record. A joint
    // parked before it ever had a constraint (a hunter's, held back at spawn) takes the memory of
    // one now, for when it comes back.
    DestroyJointConstraint(joint);
    if (joint.Spare == nullptr) {
        joint.Spare = btAlignedAlloc(ConstraintSize(joint.Owner.Type()), 16);
    }
    joint.Slot.Record = nullptr;
    if (joint.Queued) {
        joint.Queued = false;
        std::erase(m_QueuedJoints, &joint);
    }
    Park(m_Joints, m_ParkedJoints, joint);
}

bool PhysicsWorld::WantsJointInWorld(const JointRecord& joint)
{
    // Between bodies that only game code moves a joint has nothing to do.
    return joint.Constraint != nullptr && joint.BuiltBody != nullptr &&
           (!joint.BuiltBody->Owner.IsKinematic() ||
            (joint.BuiltConnected != nullptr && !joint.BuiltConnected->Owner.IsKinematic()));
}

void PhysicsWorld::UpdateJointMembership(JointRecord& joint)
{
    const bool wanted = WantsJointInWorld(joint);
    if (wanted == joint.InWorld) {
        return;
    }
    BodyRecord* bodies[] = {joint.BuiltBody, joint.BuiltConnected};
    if (wanted) {
        // The bodies join the world before the constraint that refers to them.
        for (BodyRecord* body : bodies) {
            if (body != nullptr) {
                ++body->WorldJoints;
                UpdateBodyMembership(*body);
            }
        }
        m_Bullet->World.addConstraint(joint.Constraint.get(), true);
        joint.InWorld = true;
        return;
    }
    m_Bullet->World.removeConstraint(joint.Constraint.get());
    joint.InWorld = false;
    for (BodyRecord* body : bodies) {
        if (body != nullptr) {
            --body->WorldJoints;
            UpdateBodyMembership(*body);
        }
    }
}

void PhysicsWorld::DestroyJointConstraint(JointRecord& joint)
{
    if (joint.Constraint != nullptr) {
        if (joint.InWorld) {
            m_Bullet->World.removeConstraint(joint.Constraint.get());
            joint.InWorld = false;
            for (BodyRecord* body : {joint.BuiltBody, joint.BuiltConnected}) {
                if (body != nullptr) {
                    --body->WorldJoints;
                    UpdateBodyMembership(*body);
                }
            }
        }
        // Its memory is kept for the next constraint of the joint (see JointRecord::Spare).
        btTypedConstraint* constraint = joint.Constraint.release();
        std::destroy_at(constraint);
        btAlignedFree(std::exchange(joint.Spare, constraint));
        for (BodyRecord* body : {joint.BuiltBody, joint.BuiltConnected}) {
            if (body != nullptr) {
                --body->Constraints;
                std::erase(body->Joints, &joint);
            }
        }
    }
    joint.BuiltBody = nullptr;
    joint.BuiltConnected = nullptr;
}

void PhysicsWorld::QueueJoint(JointRecord& joint)
{
    if (!joint.Queued) {
        joint.Queued = true;
        m_QueuedJoints.push_back(&joint);
    }
}

void PhysicsWorld::RebuildQueuedJoints()
{
    // Registration order, as a pass over every joint would take them.
    std::sort(m_QueuedJoints.begin(), m_QueuedJoints.end(),
              [](const JointRecord* a, const JointRecord* b) { return a->Sequence < b->Sequence; });
    std::size_t kept = 0;
    for (JointRecord* joint : m_QueuedJoints) {
        if (joint->Dirty || !IsBuiltOnCurrentFrames(*joint)) {
            RebuildJoint(*joint);
        }
        // One still without its constraint waits for its bodies.
        if (joint->Constraint == nullptr) {
            m_QueuedJoints[kept++] = joint;
        } else {
            joint->Queued = false;
        }
    }
    m_QueuedJoints.resize(kept);
}

void PhysicsWorld::RebuildJoint(JointRecord& joint)
{
    BodyRecord* own = nullptr;
    BodyRecord* other = nullptr;
    if (!FindJointBodies(joint, own, other)) {
        DestroyJointConstraint(joint);
        return;
    }
    if (IsJointUpToDate(joint, *own, other)) {
        return;
    }
    DestroyJointConstraint(joint);
    joint.Dirty = false;
    BuildJointConstraint(joint, *own, other);
}

bool PhysicsWorld::FindJointBodies(JointRecord& joint, BodyRecord*& own, BodyRecord*& other)
{
    const PhysicsBody* ownBody = joint.Owner.GetSceneObject().GetComponent<PhysicsBody>();
    const PhysicsBody* otherBody = joint.Owner.ConnectedBody();
    own = ownBody != nullptr ? InWorld(*ownBody) : nullptr;
    other = otherBody != nullptr ? InWorld(*otherBody) : nullptr;
    if (own == nullptr || (joint.Owner.HasConnectedBody() && other == nullptr)) {
        if (ownBody == nullptr && !joint.Slot.Reported) {
            joint.Slot.Reported = true;
            Log::Error("Joint on '{}' needs a PhysicsBody on the same object", joint.Owner.GetSceneObject().Name());
        }
        return false;
    }
    if (otherBody == ownBody) {
        if (!joint.Slot.Reported) {
            joint.Slot.Reported = true;
            Log::Error("Joint on '{}' is connected to its own body", joint.Owner.GetSceneObject().Name());
        }
        return false;
    }
    return true;
}

bool PhysicsWorld::IsJointUpToDate(const JointRecord& joint, const BodyRecord& own, const BodyRecord* other)
{
    return joint.Constraint != nullptr && !joint.Dirty && joint.BuiltBody == &own &&
           joint.BuiltConnected == other && joint.BuiltBodyRevision == own.Revision &&
           (other == nullptr || joint.BuiltConnectedRevision == other->Revision);
}

bool PhysicsWorld::IsBuiltOnCurrentFrames(const JointRecord& joint)
{
    return joint.Constraint != nullptr && joint.BuiltBody != nullptr &&
           joint.BuiltBodyRevision == joint.BuiltBody->Revision &&
           (joint.BuiltConnected == nullptr || joint.BuiltConnectedRevision == joint.BuiltConnected->Revision);
}

btTransform PhysicsWorld::JointWorldFrame(const Joint& joint)
{
    // The anchor, with the axes turned as the object is.
    const Transform& transform = joint.GetTransform();
    const Quaternion rotation = transform.Rotation();
    Vector3 axis = (rotation * joint.Axis()).Normalized();
    if (axis == Vector3::Zero()) {
        axis = rotation * Vector3::Right();
    }
    Vector3 swing = rotation * joint.SwingAxis();
    swing = (swing - axis * Vector3::Dot(swing, axis)).Normalized();
    if (swing == Vector3::Zero()) {
        swing = Vector3::Cross(axis, std::fabs(axis.y) < 0.9f ? Vector3::Up() : Vector3::Right()).Normalized();
    }
    const Vector3 third = Vector3::Cross(axis, swing);
    auto basisFromColumns = [](const Vector3& x, const Vector3& y, const Vector3& z) {
        return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    };
    // Bullet's hinge turns about the frame's z axis, the cone-twist joint twists about its x axis.
    const btMatrix3x3 basis = joint.Type() == JointType::Hinge ? basisFromColumns(swing, third, axis)
                                                               : basisFromColumns(axis, swing, third);
    return btTransform(basis, ToBullet(transform.TransformPoint(joint.Anchor())));
}

std::size_t PhysicsWorld::ConstraintSize(JointType type)
{
    switch (type) {
    case JointType::Fixed:
        return sizeof(btFixedConstraint);
    case JointType::Hinge:
        return sizeof(btHingeConstraint);
    case JointType::ConeTwist:
        return sizeof(btConeTwistConstraint);
    }
    return sizeof(btConeTwistConstraint);
}

std::unique_ptr<btTypedConstraint> PhysicsWorld::MakeConstraint(const Joint& joint, btRigidBody& bodyA,
                                                                 btRigidBody& bodyB, const btTransform& frameA,
                                                                 const btTransform& frameB)
{
    const JointLimits& limits = joint.Limits();
    const float minimumSpan = 0.001f;
    switch (joint.Type()) {
    case JointType::Fixed:
        return std::make_unique<btFixedConstraint>(bodyA, bodyB, frameA, frameB);
    case JointType::Hinge: {
        auto hinge = std::make_unique<btHingeConstraint>(bodyA, bodyB, frameA, frameB, false);
        hinge->setLimit(limits.Low * Mathf::Deg2Rad, limits.High * Mathf::Deg2Rad);
        return hinge;
    }
    case JointType::ConeTwist: {
        // Bullet's twist range is symmetric: turn frame A to the middle of ours.
        const float middle = 0.5f * (limits.Low + limits.High) * Mathf::Deg2Rad;
        const float twistSpan = std::max(0.5f * (limits.High - limits.Low) * Mathf::Deg2Rad, minimumSpan);
        const btTransform turnedA = frameA * btTransform(btQuaternion(btVector3(1.0f, 0.0f, 0.0f), middle));
        auto cone = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, turnedA, frameB);
        // Bullet's first span is about the frame's z axis, the second about its y axis.
        cone->setLimit(std::max(limits.Swing2 * Mathf::Deg2Rad, minimumSpan),
                       std::max(limits.Swing1 * Mathf::Deg2Rad, minimumSpan), twistSpan);
        return cone;
    }
    }
    return nullptr;
}

void PhysicsWorld::BuildJointConstraint(JointRecord& joint, BodyRecord& own, BodyRecord* other)
{
    const btTransform worldFrame = JointWorldFrame(joint.Owner);
    // The connected side holds the frame where it lies with the two objects in their rest pose,
    // so a remake in another pose keeps the limits where they were.
    const btTransform ownPose = ToBullet(posepath::WorldPose(joint.Owner.GetTransform()));
    const btTransform connectedPose =
        other != nullptr ? ToBullet(posepath::WorldPose(other->Owner.GetTransform())) : btTransform::getIdentity();
    if (!joint.Slot.HasRest) {
        joint.Slot.Rest = FromBullet(connectedPose.inverse() * ownPose);
        joint.Slot.HasRest = true;
    }
    const btTransform restFrame = connectedPose * ToBullet(joint.Slot.Rest) * ownPose.inverse() * worldFrame;

    btRigidBody& bodyA = PlacedBody(own);
    btRigidBody& bodyB = other != nullptr ? PlacedBody(*other) : btTypedConstraint::getFixedBody();
    const btTransform frameA = bodyA.getWorldTransform().inverse() * worldFrame;
    const btTransform frameB = other != nullptr ? bodyB.getWorldTransform().inverse() * restFrame : restFrame;
    btAlignedFree(std::exchange(joint.Spare, nullptr));
    joint.Constraint = MakeConstraint(joint.Owner, bodyA, bodyB, frameA, frameB);
    // The bodies have room for the constraint before it ever enters Bullet's world.
    for (BodyRecord* body : {&own, other}) {
        if (body != nullptr) {
            ++body->Constraints;
            body->RigidBody->ReserveJoinedBodies(body->Constraints);
            // In registration order, as a pass over the world's joints would meet them.
            const auto at = std::find_if(body->Joints.begin(), body->Joints.end(),
                                         [&joint](const JointRecord* built) { return built->Sequence > joint.Sequence; });
            body->Joints.insert(at, &joint);
        }
    }
    joint.BuiltBody = &own;
    joint.BuiltConnected = other;
    joint.BuiltBodyRevision = own.Revision;
    joint.BuiltConnectedRevision = other != nullptr ? other->Revision : 0;
    UpdateJointMembership(joint);
}

} // namespace engine
