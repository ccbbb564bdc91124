/*
 * Keeps a body's settings on the component and carries them, along with moves, velocities and
 * forces, to the physics world that simulates it. m_Record is the switch between the two states:
 * while it is null, settings are only stored and poses come from the transform; once the body has
 * joined a world, changes go through the record to that world or its Bullet body. Setters store
 * the value before calling the world, which gets only the record and reaches the settings through
 * its Owner. Mass, centre of mass and forces go through ReadyBody, so that pending changes count
 * first.
 */
#include "engine/physics/PhysicsBody.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PosePath.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace engine {

using bullet::FromBullet;
using bullet::ToBullet;

PhysicsBody::PhysicsBody() = default;

PhysicsBody::~PhysicsBody()
{
    // A parked record still refers to this body and is found again by the body's address, so it
    // must go before the body does. The flag stays set after a rejoin.
    if (m_Parked) {
        PhysicsWorld::ForgetParked(*this);
    }
}

void PhysicsBody::OnEnable()
{
    if (PhysicsWorld* world = PhysicsWorld::ForComponent(*this)) {
        JoinWorld(*world);
    }
}

void PhysicsBody::JoinWorld(PhysicsWorld& world)
{
    // Both OnEnable and a world created later can get here, so a second join must do nothing.
    // m_Record is passed by reference as the handle that the world clears when the record goes.
    if (m_Record == nullptr) {
        world.AddBody(*this, m_Record);
    }
}

void PhysicsBody::OnDisable()
{
    if (m_Record != nullptr) {
        m_Parked = true;
        m_Record->World.RemoveBody(*m_Record);
    }
}

void PhysicsBody::SetMass(float kilograms)
{
    // Written as a negated comparison so that NaN fails too; infinity needs the separate test.
    if (!(kilograms > 0.0f) || !std::isfinite(kilograms)) {
        Log::Error("PhysicsBody.SetMass: {} kg on '{}' is not a mass (more than 0)", kilograms, GetSceneObject().Name());
        return;
    }
    m_Mass = kilograms;
    if (m_Record != nullptr) {
        // The inertia depends on the mass as well, so the body is marked for the world to update
        // rather than changed in Bullet here.
        m_Record->World.MarkBodyDirty(*m_Record);
    }
}

void PhysicsBody::SetIsKinematic(bool isKinematic)
{
    if (isKinematic == m_IsKinematic) {
        return;
    }
    m_IsKinematic = isKinematic;
    if (m_Record != nullptr) {
        m_Record->World.ApplyBodyType(*m_Record);
    }
}

void PhysicsBody::SetUseGravity(bool useGravity)
{
    m_UseGravity = useGravity;
    if (m_Record != nullptr) {
        m_Record->World.ApplyBodySettings(*m_Record);
    }
}

void PhysicsBody::SetDrag(float drag)
{
    // NaN fails this form of the test as well. Both ends are allowed: with 0.5, a speed of 10 m/s
    // falls to 5 after one second and 2.5 after two.
    if (!(drag >= 0.0f && drag <= 1.0f)) {
        Log::Error("PhysicsBody.SetDrag: {} on '{}' is outside 0 to 1", drag, GetSceneObject().Name());
        return;
    }
    m_Drag = drag;
    if (m_Record != nullptr) {
        m_Record->World.ApplyBodySettings(*m_Record);
    }
}

void PhysicsBody::SetAngularDrag(float drag)
{
    if (!(drag >= 0.0f && drag <= 1.0f)) {
        Log::Error("PhysicsBody.SetAngularDrag: {} on '{}' is outside 0 to 1", drag, GetSceneObject().Name());
        return;
    }
    m_AngularDrag = drag;
    if (m_Record != nullptr) {
        m_Record->World.ApplyBodySettings(*m_Record);
    }
}

void PhysicsBody::SetFreezeRotation(bool freeze)
{
    m_FreezeRotation = freeze;
    if (m_Record != nullptr) {
        m_Record->World.ApplyBodySettings(*m_Record);
    }
}

void PhysicsBody::SetSolverVelocityIterations(int iterations)
{
    if (iterations < 0) {
        Log::Error("PhysicsBody.SetSolverVelocityIterations: {} on '{}' is negative", iterations,
                   GetSceneObject().Name());
        return;
    }
    m_SolverVelocityIterations = iterations;
    if (m_Record != nullptr) {
        // The largest request of any body counts for the whole world, so the world is told instead
        // of this one body's settings being applied.
        m_Record->World.MarkSolverIterationsDirty();
    }
}

void PhysicsBody::SetFriction(float friction)
{
    if (!(friction >= 0.0f)) {
        Log::Error("PhysicsBody.SetFriction: {} on '{}' must not be negative", friction, GetSceneObject().Name());
        return;
    }
    m_Friction = friction;
    if (m_Record != nullptr) {
        m_Record->World.ApplyBodySettings(*m_Record);
    }
}

void PhysicsBody::SetSleepThresholds(float linearSpeed, float angularSpeed)
{
    // Both speeds are checked before either is stored, so a bad one leaves the old pair whole.
    if (!(linearSpeed >= 0.0f) || !(angularSpeed >= 0.0f)) {
        Log::Error("PhysicsBody.SetSleepThresholds: {} m/s and {} rad/s on '{}' must not be negative", linearSpeed,
                   angularSpeed, GetSceneObject().Name());
        return;
    }
    m_SleepLinearSpeed = linearSpeed;
    m_SleepAngularSpeed = angularSpeed;
    if (m_Record != nullptr) {
        m_Record->World.ApplyBodySettings(*m_Record);
    }
}

btRigidBody* PhysicsBody::ReadyBody() const
{
    if (m_Record == nullptr) {
        return nullptr;
    }
    // Flushing comes first because it can change the centre of mass, which PlacedBody uses to work
    // out the Bullet frame of a body whose placement is pending.
    m_Record->World.FlushChanges();
    return &worldhelp::PlacedBody(*m_Record);
}

Vector3 PhysicsBody::Position() const
{
    // Bullet's frame sits at the centre of mass, and ObjectPose takes that shift out: unrotated, a
    // frame at height 1.2 with a centre of mass 0.2 above the object gives 1.0.
    return m_Record != nullptr ? worldhelp::ObjectPose(*m_Record).Position : posepath::WorldPose(GetTransform()).Position;
}

Quaternion PhysicsBody::Rotation() const
{
    return m_Record != nullptr ? worldhelp::ObjectPose(*m_Record).Rotation : posepath::WorldPose(GetTransform()).Rotation;
}

void PhysicsBody::SetPosition(const Vector3& position)
{
    if (!position.IsFinite()) {
        Log::Error("PhysicsBody.SetPosition: {} on '{}' is not a position", position, GetSceneObject().Name());
        return;
    }
    if (m_Record == nullptr) {
        GetTransform().SetPosition(position);
        return;
    }
    m_Record->World.TeleportBody(*m_Record, {position, Rotation()});
}

void PhysicsBody::SetRotation(const Quaternion& rotation)
{
    if (m_Record == nullptr) {
        GetTransform().SetRotation(rotation);
        return;
    }
    // The object's origin is kept, so the body turns about that and not about its centre of mass.
    m_Record->World.TeleportBody(*m_Record, {Position(), rotation.Normalized()});
}

void PhysicsBody::MovePosition(const Vector3& position)
{
    if (!position.IsFinite()) {
        Log::Error("PhysicsBody.MovePosition: {} on '{}' is not a position", position, GetSceneObject().Name());
        return;
    }
    // Outside a world there is no next step: the move is dropped (a body joining one starts still).
    if (m_Record != nullptr) {
        // A later call before the step replaces the target. Position and rotation have separate
        // flags, so either can be moved alone.
        m_Record->MoveTarget = position;
        m_Record->HasMoveTarget = true;
        m_Record->World.QueueMove(*m_Record);
    }
}

void PhysicsBody::MoveRotation(const Quaternion& rotation)
{
    if (m_Record != nullptr) {
        m_Record->RotateTarget = rotation.Normalized();
        m_Record->HasRotateTarget = true;
        m_Record->World.QueueMove(*m_Record);
    }
}

Vector3 PhysicsBody::LinearVelocity() const
{
    return m_Record != nullptr ? FromBullet(m_Record->RigidBody->getLinearVelocity()) : Vector3::Zero();
}

void PhysicsBody::SetLinearVelocity(const Vector3& velocity)
{
    if (m_Record == nullptr || m_IsKinematic || !velocity.IsFinite()) {
        return;
    }
    m_Record->RigidBody->setLinearVelocity(ToBullet(velocity));
    // Bullet does not move a sleeping body, so a real velocity must wake it; setting zero lets a
    // resting body sleep on.
    if (velocity != Vector3::Zero()) {
        m_Record->RigidBody->activate(true);
    }
}

Vector3 PhysicsBody::AngularVelocity() const
{
    return m_Record != nullptr ? FromBullet(m_Record->RigidBody->getAngularVelocity()) : Vector3::Zero();
}

void PhysicsBody::SetAngularVelocity(const Vector3& velocity)
{
    if (m_Record == nullptr || m_IsKinematic || !velocity.IsFinite()) {
        return;
    }
    m_Record->RigidBody->setAngularVelocity(ToBullet(velocity));
    if (velocity != Vector3::Zero()) {
        m_Record->RigidBody->activate(true);
    }
}

Vector3 PhysicsBody::WorldCenterOfMass() const
{
    const btRigidBody* body = ReadyBody();
    return body != nullptr ? FromBullet(body->getCenterOfMassPosition()) : GetTransform().Position();
}

void PhysicsBody::AddForce(const Vector3& force, ForceMode mode)
{
    // An impulse is divided by the mass at once, so a mass set just before must already count:
    // after SetMass(2), 10 newton-seconds add 5 m/s.
    btRigidBody* body = ReadyBody();
    if (body == nullptr || m_IsKinematic || !force.IsFinite()) {
        return;
    }
    if (mode == ForceMode::Impulse) {
        body->applyCentralImpulse(ToBullet(force));
    } else {
        body->applyCentralForce(ToBullet(force));
    }
    body->activate(true);
}

void PhysicsBody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode)
{
    btRigidBody* body = ReadyBody();
    if (body == nullptr || m_IsKinematic || !force.IsFinite() || !position.IsFinite()) {
        return;
    }
    // Bullet wants the point relative to the centre of mass, along world axes. With the centre at
    // (0, 1, 0) and the point at (0, 2, 0) the lever is (0, 1, 0), and a force of (10, 0, 0) gives
    // a torque of (0, 0, -10).
    const btVector3 lever = ToBullet(position) - body->getCenterOfMassPosition();
    if (mode == ForceMode::Impulse) {
        body->applyImpulse(ToBullet(force), lever);
    } else {
        body->applyForce(ToBullet(force), lever);
    }
    body->activate(true);
}

void PhysicsBody::AddTorque(const Vector3& torque, ForceMode mode)
{
    btRigidBody* body = ReadyBody();
    if (body == nullptr || m_IsKinematic || !torque.IsFinite()) {
        return;
    }
    if (mode == ForceMode::Impulse) {
        body->applyTorqueImpulse(ToBullet(torque));
    } else {
        body->applyTorque(ToBullet(torque));
    }
    body->activate(true);
}

bool PhysicsBody::IsSleeping() const
{
    // A body that is only about to fall asleep has another activation state and still counts as
    // awake.
    return m_Record != nullptr && m_Record->RigidBody->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsBody::WakeUp()
{
    // The forced activate would act on a kinematic body too, hence the test here.
    if (m_Record != nullptr && !m_IsKinematic) {
        m_Record->RigidBody->activate(true);
    }
}

} // namespace engine
