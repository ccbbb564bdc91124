/*
 * Holds a joint's settings and passes their changes to the physics world, which builds the actual
 * constraint later from its queue. Setters that check their input log an error and keep the old
 * value when it is refused; accepted values go through Changed. The world fills m_Slot.Record when
 * the joint joins and clears it when it leaves.
 */
#include "engine/physics/Joint.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

Joint::Joint() = default;

Joint::~Joint()
{
    // m_Parked stays set after the first departure, even if the joint has joined a world again
    // since.
    if (m_Parked) {
        PhysicsWorld::ForgetParked(*this);
    }
}

void Joint::OnEnable()
{
    if (PhysicsWorld* world = PhysicsWorld::ForComponent(*this)) {
        JoinWorld(*world);
    }
}

void Joint::JoinWorld(PhysicsWorld& world)
{
    if (m_Slot.Record == nullptr) {
        world.AddJoint(*this, m_Slot);
    }
}

void Joint::OnDisable()
{
    if (m_Slot.Record != nullptr) {
        m_Parked = true;
        m_Slot.Record->World.RemoveJoint(*m_Slot.Record);
    }
}

// A record alone is not enough: the constraint is missing until a rebuild has found the bodies.
bool Joint::IsActive() const { return m_Slot.Record != nullptr && m_Slot.Record->Constraint != nullptr; }

void Joint::Changed()
{
    // Dropping the rest makes the next build measure a new one. Outside a world nothing needs
    // marking, as AddJoint marks the joint dirty when it joins.
    m_Slot.Reported = false;
    m_Slot.HasRest = false;
    if (m_Slot.Record != nullptr) {
        m_Slot.Record->World.MarkJointDirty(*m_Slot.Record);
    }
}

void Joint::SetType(JointType type)
{
    m_Type = type;
    Changed();
}

void Joint::SetConnectedBody(PhysicsBody* body)
{
    m_ConnectedBody = body;
    // The weak handle reads null both for no body and for a destroyed one; this flag keeps the
    // second case from being built as a joint to the world.
    m_HasConnectedBody = body != nullptr;
    Changed();
}

void Joint::SetAnchor(const Vector3& anchor)
{
    if (!anchor.IsFinite()) {
        Log::Error("Joint.SetAnchor: {} on '{}' is not a point", anchor, GetSceneObject().Name());
        return;
    }
    m_Anchor = anchor;
    Changed();
}

void Joint::SetAxis(const Vector3& axis)
{
    if (!axis.IsFinite() || axis.SqrMagnitude() < 1e-12f) {
        Log::Error("Joint.SetAxis: {} on '{}' has no direction", axis, GetSceneObject().Name());
        return;
    }
    m_Axis = axis;
    Changed();
}

void Joint::SetSwingAxis(const Vector3& axis)
{
    if (!axis.IsFinite() || axis.SqrMagnitude() < 1e-12f) {
        Log::Error("Joint.SetSwingAxis: {} on '{}' has no direction", axis, GetSceneObject().Name());
        return;
    }
    m_SwingAxis = axis;
    Changed();
}

void Joint::SetLimits(const JointLimits& limits)
{
    // Low may equal High and swings may be zero: for a cone-twist, MakeConstraint raises such
    // spans to 0.001 radians.
    if (limits.Low > limits.High || limits.Swing1 < 0.0f || limits.Swing2 < 0.0f) {
        Log::Error("Joint.SetLimits: on '{}' Low must not exceed High and swings must not be negative",
                   GetSceneObject().Name());
        return;
    }
    m_Limits = limits;
    Changed();
}

} // namespace engine
