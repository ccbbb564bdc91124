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

// Registers the collider and queues it; nothing enters Bullet until PlaceQueuedColliders runs.
// `handle` is the collider's own m_Record, filled in here and cleared by RemoveCollider. A
// collider that was in this world before takes its parked record back instead of a new allocation.
void PhysicsWorld::AddCollider(Collider& collider, ColliderRecord*& handle)
{
    assert(handle == nullptr);
    std::unique_ptr<ColliderRecord> record = TakeParked(m_ParkedColliders, collider);
    if (record != nullptr) {
        // A new record in the parked one's memory. The shape is built again when the collider is
        // placed (its definition may have changed meanwhile): its memory goes back now, for that
        // shape to take. The collision object is remade as new.
        std::unique_ptr<btCollisionObject> object = std::move(record->Object);
        record->Shape.reset();
        std::destroy_at(record.get());
        std::construct_at(record.get(), *this, collider, handle);
        if (object != nullptr) {
            record->Object = std::move(object);
            Remake(record->Object);
        }
    } else {
        record = std::make_unique<ColliderRecord>(*this, collider, handle);
        ReserveRecords(m_Colliders, m_ParkedColliders);
        // Counts live and parked records plus this one. PlacementQueued lets a record into the
        // placement queue only once, so that queue needs no more entries than this.
        const std::size_t records = m_Colliders.size() + m_ParkedColliders.size() + 1;
        ReserveRoom(m_QueuedPlacements, records);
        ReserveRoom(m_QueuedShapes, records);
        m_CapacityDirty = true;
    }
    m_Colliders.push_back(std::move(record));
    handle = m_Colliders.back().get();
    // A returning collider gets a new number as well, so among queued colliders it is placed after
    // those registered before its return.
    handle->Sequence = m_NextColliderSequence++;
    MarkAttachmentsDirty(*handle);
}

// Takes the collider out of Bullet and out of the queues, then parks its record. Unplacing comes
// first because it still needs the record's Placement, Body and Shape.
void PhysicsWorld::RemoveCollider(ColliderRecord& collider)
{
    assert(&collider.World == this);
    UnplaceCollider(collider);
    // The queues hold plain pointers. An entry left behind would have PlaceQueuedColliders put a
    // parked collider back into the simulation.
    if (collider.PlacementQueued) {
        std::erase(m_QueuedPlacements, &collider);
    }
    if (collider.ShapeQueued) {
        std::erase(m_QueuedShapes, &collider);
    }
    m_Contacts.Forget(collider.Owner);
    // A collider that leaves before it was ever placed (a ragdoll's, switched off at spawn) has
    // not built its shape yet: it builds it now, so that it has its memory when it comes back.
    if (collider.Shape == nullptr) {
        collider.Shape = collider.Owner.BuildShape(WorldScale(collider.Owner));
    }
    // Collider::OnDisable does not reset m_Record itself. Clearing it here makes InWorld false and
    // lets a later JoinWorld register the collider again.
    collider.Handle = nullptr;
    Park(m_Colliders, m_ParkedColliders, collider);
}

// Walks from the collider's own object towards the root and returns the first body that has a
// record in this world. A body without one is passed over, so a collider under a disabled body can
// belong to a body higher up. Null means the collider is static.
BodyRecord* PhysicsWorld::FindOwningBody(const ColliderRecord& collider) const
{
    for (const Transform* at = &collider.Owner.GetTransform(); at != nullptr; at = at->Parent()) {
        for (Component* component : at->GetSceneObject().Components()) {
            if (auto* body = dynamic_cast<PhysicsBody*>(component); body != nullptr) {
                if (BodyRecord* record = InWorld(*body)) {
                    return record;
                }
            }
        }
    }
    return nullptr;
}

// Works out where the collider belongs now and moves it only if that differs from where it is. A
// solid with a body becomes part of the body's shape. A trigger under a body stands alone but
// keeps the body in Body, and a collider without a body, or one that may not have one, stands
// alone with Body null.
void PhysicsWorld::PlaceCollider(ColliderRecord& collider)
{
    BodyRecord* body = FindOwningBody(collider);
    const bool refused = body != nullptr && !collider.Owner.CanBelongToBody();
    if (refused) {
        body = nullptr;
    }
    const ColliderPlacement wanted =
        body != nullptr && !collider.Owner.IsTrigger() ? ColliderPlacement::BodyPart : ColliderPlacement::Standalone;
    // This makes a pass over all colliders cheap, and it keeps the error below from repeating: a
    // refused collider is already standalone without a body on the next pass. Shape and flag
    // changes that leave the placement as it is do not get past this point; SetIsTrigger therefore
    // marks the shape dirty too.
    if (collider.Placement == wanted && collider.Body == body) {
        return;
    }
    if (refused) {
        Log::Error("MeshCollider on '{}': triangle meshes are static only; it stays static under its PhysicsBody",
                   collider.Owner.GetSceneObject().Name());
    }
    // Must come before Body is assigned: unplacing uses the old body to leave its lists, then sets
    // Body to null.
    UnplaceCollider(collider);
    collider.Body = body;
    if (wanted == ColliderPlacement::BodyPart) {
        collider.Placement = ColliderPlacement::BodyPart;
        // The solid is only listed here, and the body marked dirty; this branch neither builds its
        // shape nor attaches it to the rigid body.
        body->Solids.push_back(&collider);
        MarkBodyDirty(*body);
    } else {
        PlaceStandalone(collider);
    }
}

void PhysicsWorld::MarkAttachmentsDirty(ColliderRecord& collider)
{
    m_AttachmentsDirty = true;
    m_Dirty = true;
    if (!collider.PlacementQueued) {
        collider.PlacementQueued = true;
        m_QueuedPlacements.push_back(&collider);
    }
}

// Queues the colliders whose nearest body may change because of `body`: those on its object and
// below, down to the next body of this world on each branch.
void PhysicsWorld::QueuePlacementsUnder(const BodyRecord& body)
{
    m_AttachmentsDirty = true;
    m_Dirty = true;
    QueuePlacementsUnder(body.ObjectTransform, body);
}

void PhysicsWorld::QueuePlacementsUnder(const Transform& transform, const BodyRecord& body)
{
    const std::vector<Component*>& components = transform.GetSceneObject().Components();
    // The starting object is exempt because `body` itself sits there and, while it is in the
    // world, would end the walk at once.
    if (&transform != &body.ObjectTransform) {
        // Below another body of the world, a collider's nearest body is that one or one further
        // down, whatever happens to this one.
        for (Component* component : components) {
            if (auto* other = dynamic_cast<PhysicsBody*>(component); other != nullptr && InWorld(*other) != nullptr) {
                return;
            }
        }
    }
    for (Component* component : components) {
        if (auto* collider = dynamic_cast<Collider*>(component); collider != nullptr) {
            ColliderRecord* record = collider->WorldRecord();
            // Colliders that are disabled have no record, and one registered in another world is
            // not this world's to place.
            if (record != nullptr && &record->World == this) {
                MarkAttachmentsDirty(*record);
            }
        }
    }
    for (int i = 0; i < transform.ChildCount(); ++i) {
        QueuePlacementsUnder(*transform.GetChild(i), body);
    }
}

// Brings placements up to date, either for all colliders or just for the queued ones.
void PhysicsWorld::PlaceQueuedColliders()
{
    // A change in the hierarchy can give a collider another nearest body without anything having
    // queued it, so every record is checked then.
    if (m_PlacedHierarchyRevision != Transform::HierarchyRevision()) {
        m_PlacedHierarchyRevision = Transform::HierarchyRevision();
        for (const std::unique_ptr<ColliderRecord>& collider : m_Colliders) {
            PlaceCollider(*collider);
        }
    } else {
        // Registration order, as a pass over every collider would take them: the order of a
        // body's children and of Bullet's objects depends on it.
        std::sort(m_QueuedPlacements.begin(), m_QueuedPlacements.end(),
                  [](const ColliderRecord* a, const ColliderRecord* b) { return a->Sequence < b->Sequence; });
        for (ColliderRecord* collider : m_QueuedPlacements) {
            PlaceCollider(*collider);
        }
    }
    // Needed after both branches, since the full pass has dealt with the queued colliders too. A
    // flag left set would stop MarkAttachmentsDirty from queueing that collider next time.
    for (ColliderRecord* collider : m_QueuedPlacements) {
        collider->PlacementQueued = false;
    }
    m_QueuedPlacements.clear();
}

// Undoes either kind of placement and leaves the record with none. Shape and Object stay in the
// record, so PlaceStandalone can use them again. A collider that was not placed passes through
// unharmed.
void PhysicsWorld::UnplaceCollider(ColliderRecord& collider)
{
    if (collider.Placement == ColliderPlacement::BodyPart) {
        BodyRecord& body = *collider.Body;
        btCompoundShape& compound = *body.Compound;
        btRigidBody& rigidBody = *body.RigidBody;
        // A body's lone collider can have its shape directly on the rigid body, without the
        // compound. The body goes back to its compound here, so that it does not keep pointing at
        // a shape that may be rebuilt or freed.
        if (collider.Shape != nullptr && rigidBody.getCollisionShape() == collider.Shape.get()) {
            SetBodyShape(body, compound);
        } else {
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                if (compound.getChildShape(i) == collider.Shape.get()) {
                    // Bullet fills the gap with the last child, so child indices change: removing
                    // child 0 of three puts the former child 2 at index 0.
                    compound.removeChildShapeByIndex(i);
                    compound.recalculateLocalAabb();
                    break;
                }
            }
            // The pairs' cached collision algorithms were made for the old set of children and
            // must be dropped. Waking comes first, because it finds the neighbours through the
            // contact manifolds that this cleaning releases. Without a broadphase handle the body
            // is not in the Bullet world and has no pairs.
            if (rigidBody.getBroadphaseHandle() != nullptr) {
                WakeTouching(&rigidBody);
                m_Bullet->Broadphase.getOverlappingPairCache()->cleanProxyFromPairs(rigidBody.getBroadphaseHandle(),
                                                                                    &m_Bullet->Dispatcher);
            }
        }
        std::erase(body.Solids, &collider);
        MarkBodyDirty(body);
    } else if (collider.Placement == ColliderPlacement::Standalone) {
        RemoveColliderObject(collider);
        if (collider.Body != nullptr) {
            std::erase(collider.Body->Triggers, &collider);
        }
    }
    collider.Placement = ColliderPlacement::None;
    collider.Body = nullptr;
}

// Gives the collider a collision object of its own, building its shape only when there is none, it
// is marked dirty or the scale has changed. Expects the collider to be unplaced, with Body already
// set by the caller.
void PhysicsWorld::PlaceStandalone(ColliderRecord& collider)
{
    collider.Placement = ColliderPlacement::Standalone;
    const Vector3 scale = WorldScale(collider.Owner);
    if (collider.ShapeDirty || collider.Shape == nullptr || scale != collider.ShapeScale) {
        // The assignment below frees the old shape, so a kept object must let go of it first.
        if (collider.Object != nullptr) {
            collider.Object->setCollisionShape(nullptr);
        }
        collider.Shape = collider.Owner.BuildShape(scale);
        collider.ShapeScale = scale;
        collider.ShapeDirty = false;
        if (collider.Shape != nullptr) {
            collider.Shape->setUserPointer(&collider.Owner);
        }
    }
    // PlaceCollider gives a standalone collider a body only if it is a trigger. It is listed even
    // when it has no usable shape, which matches the erase in UnplaceCollider.
    if (collider.Body != nullptr) {
        collider.Body->Triggers.push_back(&collider);
    }
    if (collider.Shape == nullptr) {
        return; // no usable shape: takes no part until it gets one
    }
    if (collider.Object == nullptr) {
        collider.Object = std::make_unique<btCollisionObject>();
    }
    btCollisionObject& object = *collider.Object;
    object.setCollisionShape(collider.Shape.get());
    // A body's trigger moves with the body, hence kinematic; without a body the object is static.
    // The flags are set as a whole, so a reused object keeps none of its earlier ones.
    int flags = collider.Body != nullptr ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (collider.Owner.IsTrigger()) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object.setCollisionFlags(flags);
    object.setUserPointer(&collider.Owner);
    object.setUserIndex(bullet::ColliderObjectKind);
    object.setUserIndex2(collider.Body != nullptr ? collider.Body->Owner.InstanceId() : 0);
    collider.SyncedPose = WorldShapePose(collider.Owner);
    collider.SyncedRevision = 0;
    object.setWorldTransform(ToBullet(collider.SyncedPose));
    object.setInterpolationWorldTransform(ToBullet(collider.SyncedPose));
    AddColliderObject(collider);
}

// Takes the object out and puts it back, so that Bullet drops the pairs made with the old shape
// and bodies touching it wake. The owner is unchanged, so no search is made; Body is saved because
// UnplaceCollider clears it.
void PhysicsWorld::RebuildStandaloneShape(ColliderRecord& collider)
{
    BodyRecord* body = collider.Body;
    UnplaceCollider(collider);
    collider.Body = body;
    PlaceStandalone(collider);
}

void PhysicsWorld::AddColliderObject(ColliderRecord& collider)
{
    btCollisionObject& object = *collider.Object;
    const int layer = collider.Owner.GetSceneObject().Layer();
    object.setUserIndex3(HierarchyKey(collider.Owner.GetTransform()));
    // Bullet takes the group and mask when the object is added, so SyncedLayer records which layer
    // they were made from.
    m_Bullet->World.addCollisionObject(&object, LayerGroup(layer), LayerMask(layer));
    collider.SyncedLayer = layer;
    // Static objects sleep, so that bodies resting on them can sleep too; a body's trigger stays
    // awake so that it notices what it moves into.
    object.forceActivationState(collider.Body != nullptr ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void PhysicsWorld::RemoveColliderObject(ColliderRecord& collider)
{
    // No broadphase handle means the object is not in the Bullet world, so calling this for a
    // collider that never got an object, or twice, does nothing. Neighbours are woken before the
    // removal, which destroys the manifolds that name them.
    if (collider.Object != nullptr && collider.Object->getBroadphaseHandle() != nullptr) {
        WakeTouching(collider.Object.get());
        m_Bullet->World.removeCollisionObject(collider.Object.get());
    }
}

// Wakes the dynamic bodies that share a contact manifold with the object. A body asleep on
// something that is removed would otherwise stay hanging where it was. The cost grows with all
// manifolds in the world, not just the object's own.
void PhysicsWorld::WakeTouching(const void* bulletObject)
{
    btCollisionDispatcher& dispatcher = m_Bullet->Dispatcher;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        // The object can be on either side of a manifold; `other` is the opposite side, or null
        // when the manifold does not involve it.
        const btCollisionObject* other = manifold.getBody0() == bulletObject   ? manifold.getBody1()
                                         : manifold.getBody1() == bulletObject ? manifold.getBody0()
                                                                               : nullptr;
        if (other != nullptr && !other->isStaticOrKinematicObject()) {
            const_cast<btCollisionObject*>(other)->activate(true);
        }
    }
}

} // namespace engine
