#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Pose.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string_view>

class btTypedConstraint;

namespace engine {

class PhysicsBody;
class PhysicsWorld;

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
    bool IsActive() const { return m_Constraint != nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    void Changed();

    JointType m_Type = JointType::ConeTwist;
    WeakHandle<PhysicsBody> m_ConnectedBody;
    bool m_HasConnectedBody = false;
    Vector3 m_Anchor;
    Vector3 m_Axis{1.0f, 0.0f, 0.0f};
    Vector3 m_SwingAxis{0.0f, 1.0f, 0.0f};
    JointLimits m_Limits;
    // This object's pose relative to the connected body's object (to the world without one) when
    // the joint was first made after a setting change.
    Pose m_Rest;
    bool m_HasRest = false;

    PhysicsWorld* m_World = nullptr;
    std::unique_ptr<btTypedConstraint> m_Constraint;
    // What the constraint was made from: a remake is due when any of these changes.
    PhysicsBody* m_BuiltBody = nullptr;
    PhysicsBody* m_BuiltConnected = nullptr;
    std::uint32_t m_BuiltBodyRevision = 0;
    std::uint32_t m_BuiltConnectedRevision = 0;
    // The constraint is in Bullet's world (while one of the bodies is simulated).
    bool m_InWorld = false;
    bool m_Dirty = true;
    bool m_Reported = false;
};

} // namespace engine
