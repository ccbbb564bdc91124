#include "src/locomotion/CharacterLocomotion.h"

#include "src/camera/ILookSource.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/game/PhysicsUtils.h"
#include "src/locomotion/AnimatorMonitor.h"
#include "src/locomotion/FirstPerson.h"
#include "src/locomotion/MathUtility.h"
#include "src/locomotion/MovementType.h"
#include "src/locomotion/ThirdPerson.h"
#include "src/locomotion/TimeUtility.h"
#include "src/network/INetworkCharacter.h"

#include "engine/assets/FieldList.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"

namespace chase {

namespace {

using engine::Callback;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// Input shorter than this (squared) counts as none in the air.
constexpr float NoInputSqr = 1e-10f;
// Stickiness leaves height differences up to this alone (m), so standing still never jitters.
constexpr float StickinessTolerance = 0.02f;
// Input longer than this (squared) makes the character count as moving for the animation.
constexpr float MovingInputSqr = 0.001f;
// Gravity speed gained per airborne step, per unit of gravity magnitude.
constexpr float GravityPerStep = 0.001f;

} // namespace

void CharacterLocomotion::Describe(engine::FieldList<CharacterLocomotion>& fields)
{
    fields.Add("m_MovementTypes", &CharacterLocomotion::m_MovementTypes);
    fields.Add("m_AnimatorDirectionDamping", &CharacterLocomotion::m_AnimatorDirectionDamping);
    fields.Add("m_Stickness", &CharacterLocomotion::m_Stickness);
    fields.Add("m_MotorDamping", &CharacterLocomotion::m_MotorDamping);
    fields.Add("m_MotorAirborneDamping", &CharacterLocomotion::m_MotorAirborneDamping);
    fields.Add("m_MotorAcceleration", &CharacterLocomotion::m_MotorAcceleration);
    fields.Add("m_MotorAirborneAcceleration", &CharacterLocomotion::m_MotorAirborneAcceleration);
    fields.Add("m_GravityDirection", &CharacterLocomotion::m_GravityDirection);
    fields.Add("m_GravityMagnitude", &CharacterLocomotion::m_GravityMagnitude);
    fields.Add("m_ExternalForceDamping", &CharacterLocomotion::m_ExternalForceDamping);
    fields.Add("m_ExternalForceAirDamping", &CharacterLocomotion::m_ExternalForceAirDamping);
    fields.Add("m_CollisionLayerMask", &CharacterLocomotion::m_CollisionLayerMask);
    fields.Add("m_CharacterCollider", &CharacterLocomotion::m_CharacterCollider);
    fields.Add("m_CollidersRoot", &CharacterLocomotion::m_CollidersRoot);
    fields.Add("m_Visual", &CharacterLocomotion::m_Visual);
}

CharacterLocomotion::CharacterLocomotion() = default;
CharacterLocomotion::~CharacterLocomotion() = default;

// --- Lifecycle -----------------------------------------------------------------------------------

void CharacterLocomotion::OnCreate()
{
    m_AnimatorMonitor = GetComponent<AnimatorMonitor>();
    m_PhysicsBody = GetComponent<engine::PhysicsBody>();
    m_NetworkCharacter = GetComponent<INetworkCharacter>();
    m_Colliders.clear();
    if (m_CollidersRoot != nullptr) {
        m_CollidersRoot->GetSceneObject().GetComponentsInChildren(m_Colliders);
    }
    if (m_PhysicsBody == nullptr || m_CharacterCollider == nullptr) {
        engine::Log::Error("CharacterLocomotion on '{}': needs a PhysicsBody on its object and m_CharacterCollider; "
                           "the character will not move",
                           GetSceneObject().Name());
    }

    m_MovementTypeMap.clear();
    for (std::size_t i = 0; i < m_MovementTypes.size(); ++i) {
        MovementTypes::MovementType* type = m_MovementTypes[i].get();
        if (type == nullptr) {
            engine::Log::Error("CharacterLocomotion on '{}': m_MovementTypes[{}] is empty", GetSceneObject().Name(), i);
            continue;
        }
        type->Initialize(this);
        if (!m_MovementTypeMap.emplace(typeid(*type), static_cast<int>(i)).second) {
            engine::Log::Error("CharacterLocomotion on '{}': m_MovementTypes[{}] repeats the class {}",
                               GetSceneObject().Name(), i, engine::TypeRegistry::DisplayName(typeid(*type)));
        }
    }
    if (!m_MovementTypes.empty()) {
        m_MovementType = m_MovementTypes.front().get();
    }

    if (m_PhysicsBody != nullptr) {
        m_PhysicsBody->SetSolverVelocityIterations(10);
    }

    EventHandler::Subscribe(&GetSceneObject(), CharacterEvents::OnPerspectiveChanged,
                            Callback<void(bool)>::Bind<&CharacterLocomotion::OnChangePerspectives>(this));
    EventHandler::Subscribe(
        &GetSceneObject(), CharacterEvents::OnCharacterAttachLookSource,
        Callback<void(ILookSource*)>::Bind<&CharacterLocomotion::OnCharacterAttachLookSource>(this));
}

void CharacterLocomotion::OnDestroy()
{
    EventHandler::Unsubscribe(&GetSceneObject(), CharacterEvents::OnPerspectiveChanged,
                              Callback<void(bool)>::Bind<&CharacterLocomotion::OnChangePerspectives>(this));
    EventHandler::Unsubscribe(
        &GetSceneObject(), CharacterEvents::OnCharacterAttachLookSource,
        Callback<void(ILookSource*)>::Bind<&CharacterLocomotion::OnCharacterAttachLookSource>(this));
}

// --- Properties ----------------------------------------------------------------------------------

ILookSource* CharacterLocomotion::LookSource() const
{
    if (m_LookSourceIsComponent && !m_LookSourceComponent) {
        return nullptr;
    }
    return m_LookSource;
}

void CharacterLocomotion::SetLookSource(ILookSource* lookSource)
{
    m_LookSource = lookSource;
    auto* component = dynamic_cast<engine::Component*>(lookSource);
    m_LookSourceComponent = component;
    m_LookSourceIsComponent = component != nullptr;
}

Vector3 CharacterLocomotion::Position() const
{
    return m_PhysicsBody != nullptr ? m_PhysicsBody->Position() : GetTransform().Position();
}

Quaternion CharacterLocomotion::Rotation() const
{
    return m_PhysicsBody != nullptr ? m_PhysicsBody->Rotation() : GetTransform().Rotation();
}

// --- Operations ----------------------------------------------------------------------------------

void CharacterLocomotion::Move(float horizontalMovement, float forwardMovement, float deltaYaw, float deltaTime)
{
    m_InputVector = {horizontalMovement, forwardMovement};
    if (m_MovementType != nullptr) {
        m_InputVector = m_MovementType->GetInputVector(m_InputVector);
    }
    m_Yaw = deltaYaw;
    m_DeltaTime = deltaTime;
}

void CharacterLocomotion::Rotate(float yaw)
{
    m_Yaw = yaw;
    UpdateRotation();
}

void CharacterLocomotion::AddForce(const Vector3& force, engine::ForceMode /*mode*/) { m_ExternalForce += force; }

void CharacterLocomotion::ResetRotationPosition() { m_InputVector = Vector2::Zero(); }

void CharacterLocomotion::Teleport(const Vector3& position)
{
    if (m_PhysicsBody != nullptr) {
        m_PhysicsBody->SetPosition(position);
    }
}

void CharacterLocomotion::UpdatePositionAndRotation()
{
    UpdatePosition();
    UpdateRotation();
}

void CharacterLocomotion::SetMovementType(const std::type_info* type)
{
    if (type == nullptr || (m_MovementType != nullptr && typeid(*m_MovementType) == *type)) {
        return;
    }
    const auto found = m_MovementTypeMap.find(std::type_index(*type));
    if (found == m_MovementTypeMap.end()) {
        engine::Log::Error("Error: Unable to find the view type with name {}.",
                           engine::TypeRegistry::DisplayName(*type));
        return;
    }
    m_MovementType = m_MovementTypes[static_cast<std::size_t>(found->second)].get();
}

void CharacterLocomotion::OnChangePerspectives(bool firstPersonPerspective)
{
    if (firstPersonPerspective) {
        SetMovementType<MovementTypes::FirstPerson>();
    } else {
        SetMovementType<MovementTypes::ThirdPerson>();
    }
}

void CharacterLocomotion::OnCharacterAttachLookSource(ILookSource* lookSource) { SetLookSource(lookSource); }

bool CharacterLocomotion::HasAuthority() const
{
    // Without a network character the local process has authority, as it always does here.
    return m_NetworkCharacter == nullptr || m_NetworkCharacter->IsOwner() || m_NetworkCharacter->IsServer();
}

// --- The physics step ----------------------------------------------------------------------------

void CharacterLocomotion::UpdateLocomotion()
{
    if (m_PhysicsBody == nullptr || m_CharacterCollider == nullptr) {
        return;
    }
    UpdateGrounded();
    UpdatePosition();
    UpdateRotation();
    UpdateExternalForces();
    UpdateAnimator();
    m_SpeedMultiplier = 1.0f;
}

void CharacterLocomotion::UpdateGrounded()
{
    // The step makes two ground checks from the same point along the same way: this one, and the
    // shorter touching one in the vertical deflection, with nothing in between that moves anything.
    // The touching one is cast first: ground it touches lies within the longer reach as well, so
    // then the longer cast is not made, and its answer is kept for the deflection. A grounded
    // change is announced as before, with the touching check's results not yet seen; its listeners
    // may move things, so after one the deflection casts again.
    const bool standsOnGround = m_StandsOnGround;
    const float groundHeight = m_GroundHeight;
    m_TouchCheckFound = CheckIsGrounded(true);
    const bool grounded = m_TouchCheckFound || CheckIsGrounded(false);
    m_TouchCheckDone = true;
    if (grounded != m_IsGrounded) {
        m_TouchCheckDone = false;
        m_StandsOnGround = standsOnGround;
        m_GroundHeight = groundHeight;
        m_IsGrounded = grounded;
        EventHandler::Execute(&GetSceneObject(), CharacterEvents::OnCharacterIsGroundedChanged, grounded);
    }
}

bool CharacterLocomotion::CheckIsGrounded(bool touchGround)
{
    if (m_CharacterCollider == nullptr) {
        return false;
    }
    const engine::Transform& capsule = m_CharacterCollider->GetTransform();
    const Vector3 origin = capsule.TransformPoint(m_CharacterCollider->Center());
    const float radius = m_CharacterCollider->Radius();
    // Narrower than the capsule, so that a wall beside the character is not taken for ground.
    const float probeRadius = radius * (1.0f - radius);
    float length = PhysicsUtils::SkinWidth + m_CharacterCollider->Height() * 0.5f;
    if (touchGround) {
        length -= probeRadius;
    }
    engine::RaycastHit hit;
    const bool grounded =
        engine::Physics::SphereCast(origin, probeRadius, -capsule.Up(), hit, length, engine::Physics::DefaultQueryLayers,
                                    engine::QueryTriggerInteraction::UseGlobal, m_PhysicsBody);
    if (touchGround) {
        m_StandsOnGround = grounded;
        m_GroundHeight = hit.Point.y;
    }
    return grounded;
}

void CharacterLocomotion::UpdatePosition()
{
    UpdateMotorThrottle();
    m_MovementDirection = m_DeltaTime * m_MotorThrottle;
    DeflectHorizontalCollisions();
    DeflectVerticalCollisions();
    m_MovementDirection = m_MovementDirection + m_DeltaTime * m_ExternalForce - m_Gravity;
    if (!HasAuthority() || m_PhysicsBody == nullptr) {
        return;
    }
    Vector3 target = m_PhysicsBody->Position() + m_MovementDirection;
    // The snap to the ground below was taken before this step's gravity: a landing character
    // would end the step up to a step's fall below the floor, and be seen there for a frame.
    if (m_StickGroundFound && target.y < m_StickGroundHeight) {
        target.y = m_StickGroundHeight;
        m_MovementDirection.y = target.y - m_PhysicsBody->Position().y;
    }
    if (m_DeltaTime > 0.0f) {
        m_Velocity = (target - m_PrevPosition) / m_DeltaTime;
    }
    m_PhysicsBody->MovePosition(target);
    m_PrevPosition = target;
}

void CharacterLocomotion::UpdateMotorThrottle()
{
    if (m_PhysicsBody == nullptr) {
        return;
    }
    const Quaternion rotation = m_PhysicsBody->Rotation();
    // The input's direction with the length of its larger component: a full diagonal is as fast
    // as a full straight deflection.
    const float deflection =
        engine::Mathf::Max(engine::Mathf::Abs(m_InputVector.x), engine::Mathf::Abs(m_InputVector.y));
    const Vector2 input = m_InputVector.Normalized() * deflection;
    const Vector3& gain = m_IsGrounded ? m_MotorAcceleration : m_MotorAirborneAcceleration;
    if (!m_IsGrounded && input.SqrMagnitude() < NoInputSqr) {
        // In the air without input the character keeps its horizontal speed.
        return;
    }
    Vector3 local = MathUtility::InverseTransformDirection(m_MotorThrottle, m_PrevMotorRotation);
    local.x += input.x * m_SpeedMultiplier * gain.x;
    local.z += input.y * m_SpeedMultiplier * gain.z;
    // Expressed with the current rotation, the throttle turns along with the character.
    const Vector3 world = MathUtility::TransformDirection(local, rotation);
    m_PrevMotorRotation = rotation;
    const float damping = m_IsGrounded ? m_MotorDamping : m_MotorAirborneDamping;
    m_MotorThrottle = world / (1.0f + damping);
}

void CharacterLocomotion::DeflectHorizontalCollisions()
{
    const engine::Transform& capsule = m_CharacterCollider->GetTransform();
    const float radius = m_CharacterCollider->Radius();
    const Vector3 origin = capsule.Position() + capsule.Up() * radius;
    const Vector3 direction = m_MovementDirection.Normalized();
    const float length = m_MovementDirection.Magnitude() + radius;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(origin, direction, hit, length, static_cast<std::uint32_t>(m_CollisionLayerMask),
                                  engine::QueryTriggerInteraction::Ignore, m_PhysicsBody)) {
        return;
    }
    // The horizontal offset from the body to one radius short of the hit.
    const Vector3 body = m_PhysicsBody->Position();
    const Vector3 shortOfHit{hit.Point.x - direction.x * radius - body.x, 0.0f,
                             hit.Point.z - direction.z * radius - body.z};
    if (m_MovementDirection.SqrMagnitude() < shortOfHit.SqrMagnitude()) {
        return;
    }
    m_MovementDirection = shortOfHit;
}

void CharacterLocomotion::DeflectVerticalCollisions()
{
    const bool touchesGround = m_TouchCheckDone ? m_TouchCheckFound : CheckIsGrounded(true);
    m_TouchCheckDone = false;
    if (touchesGround) {
        m_GravityAmount = 0.0f;
        m_Gravity = Vector3::Zero();
    } else {
        // The fall speeds up by a fixed amount per step, so it depends on the step rate.
        m_GravityAmount -= m_GravityMagnitude * GravityPerStep;
        m_Gravity += m_GravityDirection * (m_GravityAmount * m_DeltaTime);
    }
    CheckStickness();
}

void CharacterLocomotion::CheckStickness()
{
    const engine::Transform& capsule = m_CharacterCollider->GetTransform();
    const float radius = m_CharacterCollider->Radius();
    const Vector3 origin = capsule.Position() + capsule.Up() * radius;
    engine::RaycastHit hit;
    bool found = engine::Physics::SphereCast(origin, radius, -GetTransform().Up(), hit, m_Stickness,
                                             static_cast<std::uint32_t>(m_CollisionLayerMask),
                                             engine::QueryTriggerInteraction::Ignore, m_PhysicsBody);
    if (m_StandsOnGround && (!found || hit.Point.y < m_GroundHeight - StickinessTolerance)) {
        // The sphere, as wide as the capsule, began touching or pressed into the ground the
        // character stands on (a slope it is walking up), which a cast does not report: it found
        // nothing, or a surface underneath. The ground check's point is that ground.
        hit.Point.y = m_GroundHeight;
        found = true;
    }
    m_StickGroundFound = found;
    if (!found) {
        return;
    }
    m_StickGroundHeight = hit.Point.y;
    const float dy = hit.Point.y - m_PhysicsBody->Position().y;
    if (engine::Mathf::Abs(dy) > StickinessTolerance) {
        m_MovementDirection.y += dy;
    }
}

void CharacterLocomotion::UpdateRotation()
{
    if (HasAuthority()) {
        GetTransform().SetRotation(Quaternion::Euler(0.0f, m_Yaw, 0.0f));
    }
}

void CharacterLocomotion::UpdateExternalForces()
{
    const float damping = m_IsGrounded ? m_ExternalForceDamping : m_ExternalForceAirDamping;
    m_ExternalForce = m_ExternalForce / (1.0f + TimeUtility::GetFramerateDeltaTime(m_DeltaTime) * damping);
    m_PhysicsBody->SetAngularVelocity(Vector3::Zero());
    m_PhysicsBody->SetLinearVelocity(Vector3::Zero());
}

void CharacterLocomotion::UpdateAnimator()
{
    const float share = engine::Mathf::Clamp01(m_DeltaTime * m_AnimatorDirectionDamping);
    m_AnimatorDirection = m_AnimatorDirection + (m_InputVector - m_AnimatorDirection) * share;
    if (m_AnimatorMonitor == nullptr) {
        return;
    }
    m_AnimatorMonitor->SetHorizontalMovementParameter(m_AnimatorDirection.x);
    m_AnimatorMonitor->SetForwardMovementParameter(m_AnimatorDirection.y);
    m_AnimatorMonitor->SetIsMovingParameter(m_InputVector.SqrMagnitude() > MovingInputSqr);
}

} // namespace chase
