#pragma once

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsBody.h"

#include <cstdint>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {
class CapsuleCollider;
class Collider;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

class AnimatorMonitor;
class ILookSource;
class INetworkCharacter;

namespace Controller::Character::MovementTypes {
class MovementType;
}
namespace MovementTypes = Controller::Character::MovementTypes;

// The physics motor of every character. The physics engine does not simulate the character:
// once per physics step the motor computes the displacement itself (a damped throttle driven by
// the input vector, its own gravity, external forces, wall clipping and ground stickiness), moves
// the body there, zeroes the body's velocities, turns the character to its target heading, decays
// the external forces and feeds the animation parameters.
//
// Call order per physics step (the locomotion handler drives it):
//   Move(...)            input vector, heading and step length for this step;
//   (abilities)          may change InputVector, Yaw, SpeedMultiplier, IsGrounded, add forces;
//   UpdateLocomotion()   the step proper; it allocates nothing and issues up to four physics
//                        queries (two grounded sphere casts, one wall ray, one stickiness sphere
//                        cast): three when the shorter grounded cast touches ground, which
//                        answers the longer one too; five in a step that changes IsGrounded,
//                        whose listeners may move things before the touching check is needed.
//
// The body should be dynamic, without world gravity and with its rotation frozen; the capsule
// stands with its bottom at the character's origin.
class CharacterLocomotion : public engine::Component {
public:
    static void Describe(engine::FieldList<CharacterLocomotion>& fields);

    CharacterLocomotion();
    ~CharacterLocomotion() override;

    // Result of the last grounded check.
    bool IsGrounded() const { return m_IsGrounded; }
    void SetIsGrounded(bool isGrounded) { m_IsGrounded = isGrounded; }
    // Target heading (degrees about the world up axis; absolute, not a change).
    float Yaw() const { return m_Yaw; }
    void SetYaw(float yaw) { m_Yaw = yaw; }
    // Where the character looks (the camera for the player); null when none is attached or it is
    // gone.
    ILookSource* LookSource() const;
    void SetLookSource(ILookSource* lookSource);
    // The visual root the camera anchors on.
    engine::Transform* Visual() const { return m_Visual; }
    engine::PhysicsBody* PhysicsBody() const { return m_PhysicsBody; }
    // Every collider on an active object at or below m_CollidersRoot when the motor was created.
    const std::vector<engine::Collider*>& Colliders() const { return m_Colliders; }
    // Factor on the throttle gain for the coming step only; back to 1 after every step.
    float SpeedMultiplier() const { return m_SpeedMultiplier; }
    void SetSpeedMultiplier(float multiplier) { m_SpeedMultiplier = multiplier; }
    // This step's displacement (m).
    engine::Vector3 MovementDirection() const { return m_MovementDirection; }
    void SetMovementDirection(const engine::Vector3& direction) { m_MovementDirection = direction; }
    // x sideways, y forwards, each normally in [-1, 1].
    engine::Vector2 InputVector() const { return m_InputVector; }
    void SetInputVector(engine::Vector2 inputVector) { m_InputVector = inputVector; }
    // Length of the current physics step (s).
    float DeltaTime() const { return m_DeltaTime; }
    // (target - previous target) / step length (m/s).
    engine::Vector3 Velocity() const { return m_Velocity; }
    // The current movement type; the first configured one until SetMovementType changes it.
    MovementTypes::MovementType* MovementType() const { return m_MovementType; }
    // The body's pose.
    engine::Vector3 Position() const;
    engine::Quaternion Rotation() const;
    // Throttle gain per step on the ground: x sideways, z forwards (y has no effect).
    engine::Vector3 MotorAcceleration() const { return m_MotorAcceleration; }
    engine::Vector3 MotorAirborneAcceleration() const { return m_MotorAirborneAcceleration; }
    void SetMotorAcceleration(const engine::Vector3& acceleration) { m_MotorAcceleration = acceleration; }

    // Start of a physics step: InputVector = the current movement type's GetInputVector of
    // (horizontalMovement, forwardMovement), Yaw = deltaYaw (the absolute target heading),
    // DeltaTime = deltaTime (s).
    virtual void Move(float horizontalMovement, float forwardMovement, float deltaYaw, float deltaTime);
    // Yaw = yaw, and the character turns to it at once.
    virtual void Rotate(float yaw);
    // Adds `force` (m/s, world space) to the external force; the mode has no effect.
    virtual void AddForce(const engine::Vector3& force, engine::ForceMode mode = engine::ForceMode::Force);
    // InputVector = zero (the ragdoll calls it when the body goes limp).
    virtual void ResetRotationPosition();
    // The ground probe: a sphere cast down from the capsule's centre. touchGround shortens it to
    // what counts as standing on the ground (gravity stops); without it, near the ground counts.
    // The touching check also remembers the ground it found for this step's stickiness.
    virtual bool CheckIsGrounded(bool touchGround);
    // Throttle, wall clipping, gravity and stickiness, external force; then the kinematic move.
    virtual void UpdatePosition();
    // The character turns to Yaw (pitch and roll 0).
    virtual void UpdateRotation();
    // The damped motor throttle, carried along when the character turns.
    virtual void UpdateMotorThrottle();
    // The smoothed input and the moving flag to the animation parameters.
    virtual void UpdateAnimator();

    // The physics step proper: grounded check, position, rotation, external forces, animator;
    // then SpeedMultiplier = 1.
    void UpdateLocomotion();
    // Puts the body at `position` (m) at once.
    void Teleport(const engine::Vector3& position);
    void UpdatePositionAndRotation();
    // Makes the configured movement type of exactly this class current. Null, or the current
    // class, does nothing; a class that is not configured is logged and ignored.
    void SetMovementType(const std::type_info* type);
    template <typename T>
    void SetMovementType()
    {
        SetMovementType(&typeid(T));
    }
    // The first-person movement type when true, else the third-person one.
    void OnChangePerspectives(bool firstPersonPerspective);
    void OnCharacterAttachLookSource(ILookSource* lookSource);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void UpdateGrounded();
    void DeflectHorizontalCollisions();
    void DeflectVerticalCollisions();
    void CheckStickness();
    void UpdateExternalForces();
    // This process moves the character: it owns it or it is the server.
    bool HasAuthority() const;

    bool m_IsGrounded = false;
    float m_Yaw = 0.0f;
    ILookSource* m_LookSource = nullptr;
    // The look source as a component, when it is one, so that a destroyed one reads as gone.
    engine::WeakHandle<engine::Component> m_LookSourceComponent;
    bool m_LookSourceIsComponent = false;

    std::vector<std::unique_ptr<MovementTypes::MovementType>> m_MovementTypes;
    float m_AnimatorDirectionDamping = 4.0f; // per second
    float m_Stickness = 0.2f;                // ground-snap probe length (m)
    float m_MotorDamping = 0.27f;            // per step, on the ground
    float m_MotorAirborneDamping = 0.3f;     // per step, in the air
    engine::Vector3 m_MotorAcceleration{0.18f, 0.0f, 0.18f};         // per step, on the ground
    engine::Vector3 m_MotorAirborneAcceleration{0.12f, 0.0f, 0.12f}; // per step, in the air
    engine::Vector3 m_GravityDirection{0.0f, -1.0f, 0.0f};
    float m_GravityMagnitude = 9.81f;
    float m_ExternalForceDamping = 0.1f;     // per 60-per-second frame, on the ground
    float m_ExternalForceAirDamping = 0.05f; // per 60-per-second frame, in the air
    // What the wall probe and the stickiness probe hit (bit n is layer n).
    std::int32_t m_CollisionLayerMask = 1;
    engine::CapsuleCollider* m_CharacterCollider = nullptr;
    engine::Transform* m_CollidersRoot = nullptr;
    engine::Transform* m_Visual = nullptr;

    AnimatorMonitor* m_AnimatorMonitor = nullptr;
    engine::PhysicsBody* m_PhysicsBody = nullptr;
    std::vector<engine::Collider*> m_Colliders;
    INetworkCharacter* m_NetworkCharacter = nullptr;

    float m_SpeedMultiplier = 1.0f;
    engine::Vector3 m_MovementDirection;
    engine::Vector2 m_InputVector;
    float m_DeltaTime = 0.0f;
    // Body rotation at the previous throttle update; all zero until the first one, which reads as
    // no turn.
    engine::Quaternion m_PrevMotorRotation{0.0f, 0.0f, 0.0f, 0.0f};
    engine::Vector3 m_PrevPosition;
    engine::Vector3 m_Velocity;
    // Accumulated gravity speed factor (negative while falling) and displacement per step (m).
    float m_GravityAmount = 0.0f;
    engine::Vector3 m_Gravity;
    // Whether this step's ground check (touching) found ground, and the height of the point it
    // touched (m): stickiness holds the character on that ground, never below it.
    bool m_StandsOnGround = false;
    float m_GroundHeight = 0.0f;
    // The touching ground check was already cast in this step's grounded check, with this answer,
    // and nothing has happened since that could change it (no grounded change was announced).
    bool m_TouchCheckDone = false;
    bool m_TouchCheckFound = false;
    // This step's stickiness probe found ground under the feet, at this height (m): the step
    // ends no lower.
    bool m_StickGroundFound = false;
    float m_StickGroundHeight = 0.0f;
    // World-space motor and external velocities (m/s).
    engine::Vector3 m_MotorThrottle;
    engine::Vector3 m_ExternalForce;
    engine::Vector2 m_AnimatorDirection;
    MovementTypes::MovementType* m_MovementType = nullptr;
    std::unordered_map<std::type_index, int> m_MovementTypeMap;
};

} // namespace chase
