// Colliders: registration and placement, as a part of their body's shape or as a collision object
// of their own.

#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PosePath.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

using namespace worldhelp;

void PhysicsWorld::AddCollider(Collider& collider)
{
    assert(collider.m_World == nullptr);
    collider.m_World = this;
    collider.m_Placement = Collider::Placement::None;
    collider.m_Body = nullptr;
    collider.m_ShapeDirty = true;
    m_Colliders.push_back(&collider);
    MarkAttachmentsDirty();
}

void PhysicsWorld::RemoveCollider(Collider& collider)
{
    assert(collider.m_World == this);
    UnplaceCollider(collider);
    m_Contacts.Forget(collider);
    std::erase(m_Colliders, &collider);
    collider.m_World = nullptr;
}

PhysicsBody* PhysicsWorld::FindOwningBody(const Collider& collider) const
{
    for (const Transform* at = &collider.GetTransform(); at != nullptr; at = at->Parent()) {
        for (Component* component : at->GetSceneObject().Components()) {
            auto* body = dynamic_cast<PhysicsBody*>(component);
            if (body != nullptr && body->m_World == this) {
                return body;
            }
        }
    }
    return nullptr;
}

void PhysicsWorld::PlaceCollider(Collider& collider)
{
    PhysicsBody* body = FindOwningBody(collider);
    const bool refused = body != nullptr && !collider.CanBelongToBody();
    if (refused) {
        body = nullptr;
    }
    const Collider::Placement wanted =
        body != nullptr && !collider.m_IsTrigger ? Collider::Placement::BodyPart : Collider::Placement::Standalone;
    if (collider.m_Placement == wanted && collider.m_Body == body) {
        return;
    }
    if (refused) {
        Log::Error("MeshCollider on '{}': triangle meshes are static only; it stays static under its PhysicsBody",
                   collider.GetSceneObject().Name());
    }
    UnplaceCollider(collider);
    collider.m_Body = body;
    if (wanted == Collider::Placement::BodyPart) {
        collider.m_Placement = Collider::Placement::BodyPart;
        body->m_Solids.push_back(&collider);
        MarkBodyDirty(*body);
    } else {
        PlaceStandalone(collider);
    }
}

void PhysicsWorld::UnplaceCollider(Collider& collider)
{
    if (collider.m_Placement == Collider::Placement::BodyPart) {
        PhysicsBody& body = *collider.m_Body;
        btCompoundShape& compound = *body.m_Compound;
        btRigidBody& rigidBody = *body.m_RigidBody;
        if (collider.m_Shape != nullptr && rigidBody.getCollisionShape() == collider.m_Shape.get()) {
            SetBodyShape(body, compound);
        } else {
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                if (compound.getChildShape(i) == collider.m_Shape.get()) {
                    compound.removeChildShapeByIndex(i);
                    compound.recalculateLocalAabb();
                    break;
                }
            }
            if (rigidBody.getBroadphaseHandle() != nullptr) {
                WakeTouching(&rigidBody);
                m_Bullet->Broadphase.getOverlappingPairCache()->cleanProxyFromPairs(rigidBody.getBroadphaseHandle(),
                                                                                    &m_Bullet->Dispatcher);
            }
        }
        std::erase(body.m_Solids, &collider);
        MarkBodyDirty(body);
    } else if (collider.m_Placement == Collider::Placement::Standalone) {
        RemoveColliderObject(collider);
        if (collider.m_Body != nullptr) {
            std::erase(collider.m_Body->m_Triggers, &collider);
        }
    }
    collider.m_Placement = Collider::Placement::None;
    collider.m_Body = nullptr;
}

void PhysicsWorld::PlaceStandalone(Collider& collider)
{
    collider.m_Placement = Collider::Placement::Standalone;
    const Vector3 scale = collider.WorldScale();
    if (collider.m_ShapeDirty || collider.m_Shape == nullptr || scale != collider.m_ShapeScale) {
        if (collider.m_Object != nullptr) {
            collider.m_Object->setCollisionShape(nullptr);
        }
        collider.m_Shape = collider.BuildShape(scale);
        collider.m_ShapeScale = scale;
        collider.m_ShapeDirty = false;
        if (collider.m_Shape != nullptr) {
            collider.m_Shape->setUserPointer(&collider);
        }
    }
    if (collider.m_Body != nullptr) {
        collider.m_Body->m_Triggers.push_back(&collider);
    }
    if (collider.m_Shape == nullptr) {
        return; // no usable shape: takes no part until it gets one
    }
    if (collider.m_Object == nullptr) {
        collider.m_Object = std::make_unique<btCollisionObject>();
    }
    btCollisionObject& object = *collider.m_Object;
    object.setCollisionShape(collider.m_Shape.get());
    int flags = collider.m_Body != nullptr ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (collider.m_IsTrigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object.setCollisionFlags(flags);
    object.setUserPointer(&collider);
    object.setUserIndex(bullet::ColliderObjectKind);
    object.setUserIndex2(collider.m_Body != nullptr ? collider.m_Body->InstanceId() : 0);
    collider.m_SyncedPose = collider.WorldShapePose();
    collider.m_SyncedRevision = 0;
    object.setWorldTransform(ToBullet(collider.m_SyncedPose));
    object.setInterpolationWorldTransform(ToBullet(collider.m_SyncedPose));
    AddColliderObject(collider);
}

void PhysicsWorld::RebuildStandaloneShape(Collider& collider)
{
    PhysicsBody* body = collider.m_Body;
    UnplaceCollider(collider);
    collider.m_Body = body;
    PlaceStandalone(collider);
}

void PhysicsWorld::AddColliderObject(Collider& collider)
{
    btCollisionObject& object = *collider.m_Object;
    const int layer = collider.GetSceneObject().Layer();
    m_Bullet->World.addCollisionObject(&object, LayerGroup(layer), LayerMask(layer));
    collider.m_SyncedLayer = layer;
    // Static objects sleep, so that bodies resting on them can sleep too; a body's trigger stays
    // awake so that it notices what it moves into.
    object.forceActivationState(collider.m_Body != nullptr ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void PhysicsWorld::RemoveColliderObject(Collider& collider)
{
    if (collider.m_Object != nullptr && collider.m_Object->getBroadphaseHandle() != nullptr) {
        WakeTouching(collider.m_Object.get());
        m_Bullet->World.removeCollisionObject(collider.m_Object.get());
    }
}

void PhysicsWorld::WakeTouching(const void* bulletObject)
{
    btCollisionDispatcher& dispatcher = m_Bullet->Dispatcher;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* other = manifold.getBody0() == bulletObject   ? manifold.getBody1()
                                         : manifold.getBody1() == bulletObject ? manifold.getBody0()
                                                                               : nullptr;
        if (other != nullptr && !other->isStaticOrKinematicObject()) {
            const_cast<btCollisionObject*>(other)->activate(true);
        }
    }
}

} // namespace engine
