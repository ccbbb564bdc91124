#pragma once

#include "engine/core/Component.h"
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
struct ColliderRecord;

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
    PhysicsBody* AttachedBody() const;

    // The world-space centre of the shape (m).
    Vector3 WorldCenter() const;

    // Whether the collider is in a physics world (enabled while one runs).
    bool InWorld() const { return m_Record != nullptr; }
    // The world's record of the collider while it is in one (its contents are the world's own).
    ColliderRecord* WorldRecord() const { return m_Record; }
    // Joins `world` unless the collider is in one already (a world made after the collider was
    // enabled calls it for the colliders it finds).
    void JoinWorld(PhysicsWorld& world);

    // The shape, as the physics world builds it.
    // Makes the Bullet shape centred on the collider's centre, its sizes multiplied by `scale`
    // (the object's absolute world scale). Null when the collider has no usable shape.
    virtual std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale) const = 0;
    // The shape's centre in the object's local frame (m, before scaling).
    virtual Vector3 ShapeCenter() const { return Vector3::Zero(); }
    // Volume of the shape at that scale (m^3); it weights the body's centre of mass.
    virtual float ShapeVolume(const Vector3& scale) const = 0;
    // Triangle meshes are static only.
    virtual bool CanBelongToBody() const { return true; }

protected:
    Collider();

    void OnEnable() override;
    void OnDisable() override;

    // Subclasses call this after a change of their shape's sizes.
    void ShapeChanged();

    bool m_IsTrigger = false;

private:
    // The world's record of the collider while it is in one.
    ColliderRecord* m_Record = nullptr;
    // A world may keep a record for the collider since it left it (PhysicsWorld::ForgetParked).
    bool m_Parked = false;
};

} // namespace engine
