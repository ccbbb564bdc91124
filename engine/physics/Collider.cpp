#include "engine/physics/Collider.h"

#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

namespace engine {

Collider::Collider() = default;

Collider::~Collider() = default;

void Collider::OnEnable()
{
    if (PhysicsWorld* world = PhysicsWorld::ForComponent(*this)) {
        world->AddCollider(*this);
    }
}

void Collider::OnDisable()
{
    if (m_World != nullptr) {
        m_World->RemoveCollider(*this);
    }
}

void Collider::SetIsTrigger(bool isTrigger)
{
    if (isTrigger == m_IsTrigger) {
        return;
    }
    m_IsTrigger = isTrigger;
    if (m_World != nullptr) {
        // A trigger is a collision object of its own: it may leave or join a body's shape, and a
        // standalone one is remade with the other flags.
        m_World->MarkColliderShapeDirty(*this);
        m_World->MarkAttachmentsDirty();
    }
}

void Collider::ShapeChanged()
{
    if (m_World != nullptr) {
        m_World->MarkColliderShapeDirty(*this);
    } else {
        m_ShapeDirty = true;
    }
}

Vector3 Collider::WorldCenter() const { return GetTransform().TransformPoint(ShapeCenter()); }

Pose Collider::WorldShapePose() const
{
    const Transform& transform = GetTransform();
    return {transform.TransformPoint(ShapeCenter()), transform.Rotation()};
}

Vector3 Collider::WorldScale() const
{
    const Vector3 scale = GetTransform().LossyScale();
    return {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
}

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
