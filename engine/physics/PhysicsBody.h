#pragma once

#include "engine/core/Component.h"
#include "engine/math/Pose.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class btRigidBody;

namespace engine {

template <typename T>
class FieldList;

class PhysicsWorld;
struct BodyRecord;

// How AddForce and its relatives act.
enum class ForceMode {
    Force,   // newtons, spread over the next step (velocity change = F / m * step)
    Impulse, // newton-seconds, applied at once (velocity change = J / m)
};

// A rigid body on its scene object: dynamic (simulated, pushed by contacts and forces) or
// kinematic (moved only by game code, pushes dynamic bodies, does not react). Its shape is made of
// the solid colliders that belong to it (see Collider); its centre of mass is their
// volume-weighted centre. The body's pose is its object's world pose.
//
// Moving: SetPosition / SetRotation teleport at once; MovePosition / MoveRotation take effect in
// the next step (a kinematic body sweeps there with the matching velocity, a dynamic one is set
// there); moving the transform from game code is a teleport seen at the next step.
//
// Settings can change at any time; without a running PhysicsWorld the body is inert (getters
// read the transform and zero velocities, the rest is ignored).
class PhysicsBody final : public Component {
public:
    // The settings data may give (see PhysicsTypes.cpp).
    static void Describe(FieldList<PhysicsBody>& fields);

    PhysicsBody();
    ~PhysicsBody() override;

    std::string_view TypeName() const override { return "PhysicsBody"; }

    // Kilograms, greater than zero (default 1).
    float Mass() const { return m_Mass; }
    void SetMass(float kilograms);
    bool IsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool isKinematic);
    // Whether world gravity pulls the body (default true).
    bool UseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool useGravity);
    // Share of the linear / angular velocity lost per second, 0 to 1 (v *= (1 - drag)^t).
    // Defaults 0 and 0.05.
    float Drag() const { return m_Drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);
    // When true the body never turns under contacts, forces or torques (default false).
    bool FreezeRotation() const { return m_FreezeRotation; }
    void SetFreezeRotation(bool freeze);
    // Friction of the body's colliders against whatever they touch, 0 or more (default 0.5); the
    // two sides' values multiply.
    float Friction() const { return m_Friction; }
    void SetFriction(float friction);
    // Solver iterations the body asks for (0: the world's count). Bullet's count is world-wide,
    // so the largest request of any body applies to the whole step.
    int SolverVelocityIterations() const { return m_SolverVelocityIterations; }
    void SetSolverVelocityIterations(int iterations);

    // World pose of the body's object as the simulation has it (m).
    Vector3 Position() const;
    Quaternion Rotation() const;
    // Teleports the body (and its transform) at once; cancels a pending move.
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    // The pose the body moves to in the next step.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    // Of the centre of mass (m/s); angular velocity in radians per second about the world axes.
    // Kinematic bodies report the velocity of their last move; setting it has no effect on them.
    Vector3 LinearVelocity() const;
    void SetLinearVelocity(const Vector3& velocity);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& velocity);
    Vector3 WorldCenterOfMass() const;

    // Forces act on dynamic bodies only. AddForce acts at the centre of mass; AddForceAtPosition
    // at a world point (m), which also turns the body.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    // Newton-metres (Force) or newton-metre-seconds (Impulse), about the world axes.
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // Bodies at rest for a while stop being simulated until something touches or moves them: a
    // body falls asleep once it has stayed below both speeds for a second, with all the bodies
    // it touches or is joined to. Linear m/s (default 0.8), angular rad/s (default 1). The speeds
    // are those of its net motion over each quarter of a second, so that a body that only shivers
    // on the spot (a limb in a pile of bodies) counts as at rest.
    float SleepLinearSpeed() const { return m_SleepLinearSpeed; }
    float SleepAngularSpeed() const { return m_SleepAngularSpeed; }
    void SetSleepThresholds(float linearSpeed, float angularSpeed);
    bool IsSleeping() const;
    void WakeUp();

    // The world's record of the body while it is in one (its contents are the world's own).
    BodyRecord* WorldRecord() const { return m_Record; }
    // Joins `world` unless the body is in one already (a world made after the body was enabled
    // calls it for the bodies it finds).
    void JoinWorld(PhysicsWorld& world);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Pending changes (new colliders and the like) are applied before reading mass properties.
    btRigidBody* ReadyBody() const;

    float m_Mass = 1.0f;
    bool m_IsKinematic = false;
    bool m_UseGravity = true;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_FreezeRotation = false;
    int m_SolverVelocityIterations = 0;
    float m_Friction = 0.5f;
    float m_SleepLinearSpeed = 0.8f;
    float m_SleepAngularSpeed = 1.0f;

    BodyRecord* m_Record = nullptr;
    // A world may keep a record for the body since it left it (PhysicsWorld::ForgetParked).
    bool m_Parked = false;
};

} // namespace engine
