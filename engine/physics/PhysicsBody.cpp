#include "engine/physics/PhysicsBody.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PosePath.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace engine {

using bullet::FromBullet;
using bullet::ToBullet;

PhysicsBody::PhysicsBody() = default;

PhysicsBody::~PhysicsBody() = default;

void PhysicsBody::OnEnable()
{
    if (PhysicsWorld* world = PhysicsWorld::ForComponent(*this)) {
        world->AddBody(*this);
    }
}

void PhysicsBody::OnDisable()
{
    if (m_World != nullptr) {
        m_World->RemoveBody(*this);
    }
}

void PhysicsBody::SetMass(float kilograms)
{
    if (!(kilograms > 0.0f) || !std::isfinite(kilograms)) {
        Log::Error("PhysicsBody.SetMass: {} kg on '{}' is not a mass (more than 0)", kilograms, GetSceneObject().Name());
        return;
    }
    m_Mass = kilograms;
    if (m_World != nullptr) {
        m_World->MarkBodyDirty(*this);
    }
}

void PhysicsBody::SetIsKinematic(bool isKinematic)
{
    if (isKinematic == m_IsKinematic) {
        return;
    }
    m_IsKinematic = isKinematic;
    if (m_World != nullptr) {
        m_World->ApplyBodyType(*this);
    }
}

void PhysicsBody::SetUseGravity(bool useGravity)
{
    m_UseGravity = useGravity;
    if (m_World != nullptr) {
        m_World->ApplyBodySettings(*this);
    }
}

void PhysicsBody::SetDrag(float drag)
{
    if (!(drag >= 0.0f && drag <= 1.0f)) {
        Log::Error("PhysicsBody.SetDrag: {} on '{}' is outside 0 to 1", drag, GetSceneObject().Name());
        return;
    }
    m_Drag = drag;
    if (m_World != nullptr) {
        m_World->ApplyBodySettings(*this);
    }
}

void PhysicsBody::SetAngularDrag(float drag)
{
    if (!(drag >= 0.0f && drag <= 1.0f)) {
        Log::Error("PhysicsBody.SetAngularDrag: {} on '{}' is outside 0 to 1", drag, GetSceneObject().Name());
        return;
    }
    m_AngularDrag = drag;
    if (m_World != nullptr) {
        m_World->ApplyBodySettings(*this);
    }
}

void PhysicsBody::SetFreezeRotation(bool freeze)
{
    m_FreezeRotation = freeze;
    if (m_World != nullptr) {
        m_World->ApplyBodySettings(*this);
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
}

void PhysicsBody::SetFriction(float friction)
{
    if (!(friction >= 0.0f)) {
        Log::Error("PhysicsBody.SetFriction: {} on '{}' must not be negative", friction, GetSceneObject().Name());
        return;
    }
    m_Friction = friction;
    if (m_World != nullptr) {
        m_World->ApplyBodySettings(*this);
    }
}

void PhysicsBody::SetSleepThresholds(float linearSpeed, float angularSpeed)
{
    if (!(linearSpeed >= 0.0f) || !(angularSpeed >= 0.0f)) {
        Log::Error("PhysicsBody.SetSleepThresholds: {} m/s and {} rad/s on '{}' must not be negative", linearSpeed,
                   angularSpeed, GetSceneObject().Name());
        return;
    }
    m_SleepLinearSpeed = linearSpeed;
    m_SleepAngularSpeed = angularSpeed;
    if (m_World != nullptr) {
        m_World->ApplyBodySettings(*this);
    }
}

Pose PhysicsBody::ObjectPose() const
{
    if (m_RigidBody == nullptr) {
        return posepath::WorldPose(GetTransform());
    }
    const btTransform& frame = m_RigidBody->getWorldTransform();
    const Quaternion rotation = FromBullet(frame.getRotation()).Normalized();
    return {FromBullet(frame.getOrigin()) - rotation * m_CenterOfMass, rotation};
}

btRigidBody* PhysicsBody::ReadyBody() const
{
    if (m_World != nullptr) {
        m_World->FlushChanges();
    }
    return m_RigidBody.get();
}

Vector3 PhysicsBody::Position() const { return ObjectPose().Position; }

Quaternion PhysicsBody::Rotation() const { return ObjectPose().Rotation; }

void PhysicsBody::SetPosition(const Vector3& position)
{
    if (!position.IsFinite()) {
        Log::Error("PhysicsBody.SetPosition: {} on '{}' is not a position", position, GetSceneObject().Name());
        return;
    }
    if (m_World == nullptr) {
        GetTransform().SetPosition(position);
        return;
    }
    m_World->TeleportBody(*this, {position, Rotation()});
}

void PhysicsBody::SetRotation(const Quaternion& rotation)
{
    if (m_World == nullptr) {
        GetTransform().SetRotation(rotation);
        return;
    }
    m_World->TeleportBody(*this, {Position(), rotation.Normalized()});
}

void PhysicsBody::MovePosition(const Vector3& position)
{
    if (!position.IsFinite()) {
        Log::Error("PhysicsBody.MovePosition: {} on '{}' is not a position", position, GetSceneObject().Name());
        return;
    }
    m_MoveTarget = position;
    m_HasMoveTarget = true;
}

void PhysicsBody::MoveRotation(const Quaternion& rotation)
{
    m_RotateTarget = rotation.Normalized();
    m_HasRotateTarget = true;
}

Vector3 PhysicsBody::LinearVelocity() const
{
    return m_RigidBody != nullptr ? FromBullet(m_RigidBody->getLinearVelocity()) : Vector3::Zero();
}

void PhysicsBody::SetLinearVelocity(const Vector3& velocity)
{
    if (m_RigidBody == nullptr || m_IsKinematic || !velocity.IsFinite()) {
        return;
    }
    m_RigidBody->setLinearVelocity(ToBullet(velocity));
    if (velocity != Vector3::Zero()) {
        m_RigidBody->activate(true);
    }
}

Vector3 PhysicsBody::AngularVelocity() const
{
    return m_RigidBody != nullptr ? FromBullet(m_RigidBody->getAngularVelocity()) : Vector3::Zero();
}

void PhysicsBody::SetAngularVelocity(const Vector3& velocity)
{
    if (m_RigidBody == nullptr || m_IsKinematic || !velocity.IsFinite()) {
        return;
    }
    m_RigidBody->setAngularVelocity(ToBullet(velocity));
    if (velocity != Vector3::Zero()) {
        m_RigidBody->activate(true);
    }
}

Vector3 PhysicsBody::WorldCenterOfMass() const
{
    const btRigidBody* body = ReadyBody();
    return body != nullptr ? FromBullet(body->getCenterOfMassPosition()) : GetTransform().Position();
}

void PhysicsBody::AddForce(const Vector3& force, ForceMode mode)
{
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
    return m_RigidBody != nullptr && m_RigidBody->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsBody::WakeUp()
{
    if (m_RigidBody != nullptr && !m_IsKinematic) {
        m_RigidBody->activate(true);
    }
}

} // namespace engine
