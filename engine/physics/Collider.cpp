#include "engine/physics/Collider.h"

#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

namespace engine {

Collider::Collider() = default;

Collider::~Collider()
{
    if (m_Parked) {
        PhysicsWorld::ForgetParked(*this);
    }
}

void Collider::OnEnable()
{
    if (PhysicsWorld* world = PhysicsWorld::ForComponent(*this)) {
        JoinWorld(*world);
    }
}

void Collider::JoinWorld(PhysicsWorld& world)
{
    if (m_Record == nullptr) {
        world.AddCollider(*this, m_Record);
    }
}

void Collider::OnDisable()
{
    if (m_Record != nullptr) {
        m_Parked = true;
        m_Record->World.RemoveCollider(*m_Record);
    }
}

PhysicsBody* Collider::AttachedBody() const
{
    return m_Record != nullptr && m_Record->Body != nullptr ? &m_Record->Body->Owner : nullptr;
}

void Collider::SetIsTrigger(bool isTrigger)
{
    if (isTrigger == m_IsTrigger) {
        return;
    }
    m_IsTrigger = isTrigger;
    if (m_Record != nullptr) {
        // A trigger is a collision object of its own: it may leave or join a body's shape, and a
        // standalone one is remade with the other flags.
        m_Record->World.MarkColliderShapeDirty(*m_Record);
        m_Record->World.MarkAttachmentsDirty(*m_Record);
    }
}

void Collider::ShapeChanged()
{
    // Outside a world there is nothing to remake: a collider joining one builds its shape afresh.
    if (m_Record != nullptr) {
        m_Record->World.MarkColliderShapeDirty(*m_Record);
    }
}

Vector3 Collider::WorldCenter() const { return GetTransform().TransformPoint(ShapeCenter()); }

Collider* bullet::ColliderOf(const btCollisionObject* object, int childIndex)
{
    if (object == nullptr) {
        return nullptr;
    }
    if (object->getUserIndex() == bullet::ColliderObjectKind) {
        return static_cast<Collider*>(object->getUserPointer());
    }
    if (object->getUserIndex() == bullet::BodyObjectKind) {
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape == nullptr) {
            return nullptr;
        }
        if (!shape->isCompound()) {
            return static_cast<Collider*>(shape->getUserPointer()); // the body's lone collider
        }
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) {
            return nullptr;
        }
        return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
    }
    return nullptr;
}

} // namespace engine
