#pragma once

#include "engine/core/Component.h"
#include "engine/math/Pose.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <memory>

class btCollisionObject;
class btCollisionShape;

namespace engine {

template <typename T>
class FieldList;

class PhysicsBody;
class PhysicsWorld;

// The base of the shapes that take part in physics. A collider belongs to the nearest enabled
// PhysicsBody found from its own object upwards (its own object first); without one it is static.
// Solid colliders of a body form the body's shape (a compound when there are several); triggers
// detect what enters and leaves them and never push. The shape follows the object's transform,
// scaled by the absolute world scale of the object.
//
// IsTrigger and the component's Enabled switch may change at any time; changes take effect at the
// next step or query. Disabling a collider takes it out of the world at once.
class Collider : public Component {
public:
    // The settings data may give (see PhysicsTypes.cpp).
    static void Describe(FieldList<Collider>& fields);

    ~Collider() override;

    bool IsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool isTrigger);

    // The body the collider belongs to, once the world has placed it (the next step or query);
    // null for a static collider or one that is not in a world.
    PhysicsBody* AttachedBody() const { return m_Body; }

    // The world-space centre of the shape (m).
    Vector3 WorldCenter() const;

protected:
    Collider();

    void OnEnable() override;
    void OnDisable() override;

    // Makes the Bullet shape centred on the collider's centre, its sizes multiplied by `scale`
    // (the object's absolute world scale). Null when the collider has no usable shape.
    virtual std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const = 0;
    // The shape's centre in the object's local frame (m, before scaling).
    virtual Vector3 ShapeCenter() const { return Vector3::Zero(); }
    // Volume of the shape at that scale (m^3); it weights the body's centre of mass.
    virtual float ShapeVolume(const Vector3& scale) const = 0;
    // Triangle meshes are static only.
    virtual bool CanBelongToBody() const { return true; }
    // Subclasses call this after a change of their shape's sizes.
    void ShapeChanged();

    bool m_IsTrigger = false;

private:
    friend class ContactDispatch;
    friend class Physics;
    friend class PhysicsWorld;

    // Not in the world; part of its body's shape; a collision object of its own.
    enum class Placement : std::uint8_t { None, BodyPart, Standalone };

    // The pose of the shape in world space.
    Pose WorldShapePose() const;
    Vector3 WorldScale() const;

    PhysicsWorld* m_World = nullptr;
    PhysicsBody* m_Body = nullptr;
    std::unique_ptr<btCollisionShape> m_Shape;
    // The collider's own collision object when it is standalone.
    std::unique_ptr<btCollisionObject> m_Object;
    Placement m_Placement = Placement::None;
    bool m_ShapeDirty = true;
    // What the world last read from the transform: the shape's world pose for a standalone
    // collider, its pose relative to the body's object for a body part.
    Pose m_SyncedPose;
    // The transform's revision when m_SyncedPose was last compared with it (0: compare again).
    std::uint64_t m_SyncedRevision = 0;
    Vector3 m_ShapeScale{1.0f, 1.0f, 1.0f};
    int m_SyncedLayer = 0;
};

} // namespace engine
