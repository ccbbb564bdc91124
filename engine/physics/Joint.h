#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Pose.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <string_view>

namespace engine {

class PhysicsBody;
class PhysicsWorld;
struct JointRecord;

enum class JointType {
    Fixed,     // no relative motion
    Hinge,     // turns about Axis only, within LowLimit..HighLimit
    ConeTwist, // swings in a cone around Axis and twists about it (shoulders, hips, spine)
};

// Angles in degrees.
struct JointLimits {
    // Hinge: the turn about Axis. Cone-twist: the twist about Axis (the range is centred by turning
    // the joint's frame about Axis, so the swing cone turns with it).
    float Low = -45.0f;
    float High = 45.0f;
    // Cone-twist: the largest swing about SwingAxis and about Axis x SwingAxis.
    float Swing1 = 45.0f;
    float Swing2 = 45.0f;
};

// What a joint keeps of its time in physics worlds: the world's record of it while it is in one
// (owned by the world), and the rest pose, which outlives the record (a joint switched off and on
// keeps the rest it was built in).
struct JointSlot {
    JointRecord* Record = nullptr;
    // This object's pose relative to the connected body's object (to the world without one) when
    // the joint was first made after a setting change.
    Pose Rest;
    bool HasRest = false;
    // An error about the joint's set-up was logged since its last setting change.
    bool Reported = false;
};

// Holds the PhysicsBody on this joint's object to ConnectedBody (or, without one, to the place in
// the world where the joint was made) at a shared anchor point. The two bodies do not collide with
// each other. The joint is made from the bodies' poses at the time it takes effect (the next step
// or query after a change), so place the bones first: that relative pose is its rest, from which
// the limits are measured. It is remade when a setting or either body's colliders change, or when
// it or a body is switched off and on; only a setting change takes a new rest, so a ragdoll whose
// bone colliders come on as it falls keeps the limits of the pose it was built in. Without a
// PhysicsBody on its own object the joint does nothing (an error is logged).
class Joint final : public Component {
public:
    Joint();
    ~Joint() override;

    std::string_view TypeName() const override { return "Joint"; }

    JointType Type() const { return m_Type; }
    void SetType(JointType type);
    // Null: held to the world. A connected body that is disabled or destroyed leaves the joint
    // without effect until it is set again.
    PhysicsBody* ConnectedBody() const { return m_ConnectedBody.Get(); }
    void SetConnectedBody(PhysicsBody* body);
    // Whether a connected body was set (it may since have been destroyed).
    bool HasConnectedBody() const { return m_HasConnectedBody; }
    // The shared point, in this object's local frame (m).
    const Vector3& Anchor() const { return m_Anchor; }
    void SetAnchor(const Vector3& anchor);
    // Hinge axis / twist axis, in this object's local frame (any length; default X).
    const Vector3& Axis() const { return m_Axis; }
    void SetAxis(const Vector3& axis);
    // First swing axis of a cone-twist joint, made perpendicular to Axis (default Y).
    const Vector3& SwingAxis() const { return m_SwingAxis; }
    void SetSwingAxis(const Vector3& axis);
    const JointLimits& Limits() const { return m_Limits; }
    void SetLimits(const JointLimits& limits);

    // True while the joint acts on its bodies.
    bool IsActive() const;

    // Joins `world` unless the joint is in one already (a world made after the joint was enabled
    // calls it for the joints it finds).
    void JoinWorld(PhysicsWorld& world);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Changed();

    JointType m_Type = JointType::ConeTwist;
    WeakHandle<PhysicsBody> m_ConnectedBody;
    bool m_HasConnectedBody = false;
    Vector3 m_Anchor;
    Vector3 m_Axis{1.0f, 0.0f, 0.0f};
    Vector3 m_SwingAxis{0.0f, 1.0f, 0.0f};
    JointLimits m_Limits;
    JointSlot m_Slot;
    // A world may keep a record for the joint since it left it (PhysicsWorld::ForgetParked).
    bool m_Parked = false;
};

} // namespace engine
