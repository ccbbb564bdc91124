#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PosePath.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

using namespace worldhelp;

namespace {

std::vector<PhysicsWorld*>& Worlds()
{
    static std::vector<PhysicsWorld*> worlds;
    return worlds;
}

} // namespace

// --- Rest -------------------------------------------------------------------------------------

namespace {

// A body is at rest when it barely gets anywhere: the test looks at how far it travelled and
// turned over a short window, not at its speed in one step. A limb caught between others in a
// pile shivers back and forth at a few rad/s for ever, and Bullet's test of the speed in each
// step would keep the whole pile (and everything it touches) awake for good; its net motion over
// the window is next to nothing, as it looks. A body that slides, rolls or falls moves on in one
// direction and stays awake.
constexpr btScalar RestWindow = 0.25f; // s
// How long a body stays at rest before it may sleep. Bullet's two seconds kept every body that
// had come to rest simulated for two seconds more, and a pile woken by each body landing on it
// hardly ever slept; with the net motion as the test, a second of rest is rest.
constexpr btScalar RestTime = 1.0f; // s

void UpdateDeactivation(btRigidBody& rigidBody, btScalar timeStep)
{
    const int state = rigidBody.getActivationState();
    if (state == ISLAND_SLEEPING || state == DISABLE_DEACTIVATION) {
        return;
    }
    BodyRecord* record = static_cast<PhysicsBody*>(rigidBody.getUserPointer())->WorldRecord();
    BodyRecord::RestTest& rest = record->Rest;
    rest.Travel += rigidBody.getLinearVelocity() * timeStep;
    rest.Turn += rigidBody.getAngularVelocity() * timeStep;
    rest.Window += timeStep;
    if (rest.Window < RestWindow) {
        return;
    }
    const btScalar linear = rigidBody.getLinearSleepingThreshold() * rest.Window;
    const btScalar angular = rigidBody.getAngularSleepingThreshold() * rest.Window;
    if (rest.Travel.length2() < linear * linear && rest.Turn.length2() < angular * angular) {
        rigidBody.setDeactivationTime(rigidBody.getDeactivationTime() + rest.Window);
    } else {
        rigidBody.setDeactivationTime(0.0f);
        rigidBody.setActivationState(ACTIVE_TAG);
    }
    rest = {};
}

// btCollisionObject::wantsSleeping with RestTime in place of Bullet's global time.
bool WantsSleeping(const btRigidBody& rigidBody)
{
    const int state = rigidBody.getActivationState();
    if (state == DISABLE_DEACTIVATION) {
        return false;
    }
    return state == ISLAND_SLEEPING || state == WANTS_DEACTIVATION || rigidBody.getDeactivationTime() > RestTime;
}

} // namespace

void bullet::DynamicsWorld::updateActivationState(btScalar timeStep)
{
    // Bullet's own pass, with the test of rest above in place of btRigidBody::updateDeactivation.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        UpdateDeactivation(*body, timeStep);
        if (WantsSleeping(*body)) {
            if (body->isStaticOrKinematicObject()) {
                body->setActivationState(ISLAND_SLEEPING);
            } else {
                if (body->getActivationState() == ACTIVE_TAG) {
                    body->setActivationState(WANTS_DEACTIVATION);
                }
                if (body->getActivationState() == ISLAND_SLEEPING) {
                    body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
                    body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
                }
            }
        } else if (body->getActivationState() != DISABLE_DEACTIVATION) {
            body->setActivationState(ACTIVE_TAG);
        }
    }
}

// --- Lifetime -----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Runtime& runtime) : m_Runtime(runtime), m_Bullet(std::make_unique<Bullet>())
{
    // Keeps the free lists Bullet allocates from in the program.
    [[maybe_unused]] static const volatile bool pooled = bullet::MemoryPoolsInstalled;
    m_Bullet->GapBounded.Install(m_Bullet->Configuration, m_Bullet->Dispatcher);
    btDiscreteDynamicsWorld& world = m_Bullet->World;
    world.setGravity(ToBullet(m_Gravity));
    // Static objects move only when game code moves them; the sync updates those bounds itself.
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = m_SolverIterations;
    // Room for a thousand overlapping pairs before the world holds any; the filter comes after,
    // since the stand-in proxies are no collision objects.
    bullet::GrowEmptyPairCache(*m_Bullet->Broadphase.getOverlappingPairCache(), m_Bullet->Dispatcher, 1024);
    m_Bullet->Broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&m_Bullet->Filter);
    m_LayerRevision = Physics::LayerCollisionRevision();
    ReadPairRules();
    m_HierarchyRevision = Transform::HierarchyRevision();

    Worlds().push_back(this);
    runtime.AddSystem(*this);

    // Components enabled before the world existed join it now.
    std::vector<Component*> components;
    for (Transform* root : runtime.GetWorld().Roots()) {
        root->GetSceneObject().GetComponentsInChildren(components);
    }
    for (Component* component : components) {
        if (!component->IsActiveAndEnabled()) {
            continue;
        }
        if (auto* body = dynamic_cast<PhysicsBody*>(component); body != nullptr) {
            body->JoinWorld(*this);
        } else if (auto* collider = dynamic_cast<Collider*>(component); collider != nullptr) {
            collider->JoinWorld(*this);
        } else if (auto* joint = dynamic_cast<Joint*>(component); joint != nullptr) {
            joint->JoinWorld(*this);
        }
    }
}

PhysicsWorld::~PhysicsWorld()
{
    m_Runtime.RemoveSystem(*this);
    std::erase(Worlds(), this);

    // The components outlive the world: take their Bullet state away from them.
    for (const std::unique_ptr<JointRecord>& joint : m_Joints) {
        DestroyJointConstraint(*joint);
        joint->Slot.Record = nullptr;
    }
    m_Joints.clear();
    m_QueuedJoints.clear();
    for (const std::unique_ptr<ColliderRecord>& collider : m_Colliders) {
        UnplaceCollider(*collider);
        collider->Handle = nullptr;
    }
    for (const std::unique_ptr<BodyRecord>& body : m_Bodies) {
        RemoveBodyObject(*body);
        body->RigidBody.reset();
        body->Compound.reset();
        body->Handle = nullptr;
    }
    m_WriteOrder.clear();
    m_Bodies.clear();
    m_Colliders.clear();
    m_ParkedJoints.clear();
    m_ParkedColliders.clear();
    m_ParkedBodies.clear();
    m_Contacts.Clear();
}

void PhysicsWorld::ForgetParked(const Component& component)
{
    auto drop = [&component](auto& parked) {
        std::erase_if(parked, [&component](const auto& record) {
            return static_cast<const Component*>(&record->Owner) == &component;
        });
    };
    for (PhysicsWorld* world : Worlds()) {
        drop(world->m_ParkedJoints);
        drop(world->m_ParkedColliders);
        drop(world->m_ParkedBodies);
    }
}

PhysicsWorld* PhysicsWorld::Current()
{
    const Runtime* runtime = Runtime::Current();
    const std::vector<PhysicsWorld*>& worlds = Worlds();
    for (auto it = worlds.rbegin(); it != worlds.rend(); ++it) {
        if (&(*it)->m_Runtime == runtime) {
            return *it;
        }
    }
    return nullptr;
}

PhysicsWorld* PhysicsWorld::ForComponent(const Component& component)
{
    PhysicsWorld* world = Current();
    static bool warned = false;
    if (world == nullptr && !warned) {
        warned = true;
        Log::Warning("'{}': physics components need a PhysicsWorld; without one they take no part",
                     component.GetSceneObject().Name());
    }
    return world;
}

void PhysicsWorld::SetGravity(const Vector3& gravity)
{
    m_Gravity = gravity;
    m_Bullet->World.setGravity(ToBullet(gravity));
    for (const std::unique_ptr<BodyRecord>& body : m_Bodies) {
        ApplyBodySettings(*body);
    }
}

void PhysicsWorld::SetSolverIterations(int iterations)
{
    if (iterations < 1) {
        Log::Error("PhysicsWorld.SetSolverIterations: {} is not a count of iterations (at least 1)", iterations);
        return;
    }
    m_SolverIterations = iterations;
}

// --- The step -----------------------------------------------------------------------------------

void PhysicsWorld::SimulateStep(float stepSeconds)
{
    if (!(stepSeconds > 0.0f)) {
        return;
    }
    SyncTransforms();
    FlushChanges();
    ApplyMoves();
    UpdateSolverIterations();
    // One internal step of exactly this length: no sub-steps, no motion-state interpolation.
    m_Bullet->World.stepSimulation(stepSeconds, 0, stepSeconds);
    ++m_StepCount;
    WriteBack();
    // Queries between steps see the bodies where the step left them.
    m_Bullet->World.updateAabbs();
    m_Contacts.Collect(m_Bullet->Dispatcher);
    m_Contacts.Deliver();
}

void PhysicsWorld::SyncTransforms()
{
    if (m_HierarchyRevision != Transform::HierarchyRevision()) {
        m_HierarchyRevision = Transform::HierarchyRevision();
        RefilterMovedHierarchies();
    }
    // Most bodies have not moved, and the sync of one is then a few loads from memory that is
    // seldom in the cache (its record, its object's layer and its transform's revision): those of
    // the bodies a few places ahead are fetched while this one is looked at.
    constexpr std::size_t RecordsAhead = 8;
    constexpr std::size_t ObjectsAhead = 4;
    const std::size_t bodies = m_Bodies.size();
    for (std::size_t i = 0; i < bodies; ++i) {
        if (i + RecordsAhead < bodies) {
            __builtin_prefetch(m_Bodies[i + RecordsAhead].get());
        }
        if (i + ObjectsAhead < bodies) {
            const BodyRecord& ahead = *m_Bodies[i + ObjectsAhead];
            __builtin_prefetch(&ahead.Object);
            __builtin_prefetch(&ahead.ObjectTransform);
        }
        SyncBody(*m_Bodies[i]);
    }
    for (const std::unique_ptr<ColliderRecord>& collider : m_Colliders) {
        SyncCollider(*collider);
    }
}

void PhysicsWorld::SyncBody(BodyRecord& body)
{
    // A body out of Bullet's world (kinematic, by WantsBodyInWorld) has no filter to change: it
    // takes its layer when it joins.
    if (!body.OutOfWorld && body.Object.Layer() != body.SyncedLayer) {
        RemoveBodyObject(body);
        AddBodyObject(body);
    }
    // Nothing on the way to the root changed: the pose is what it was.
    const Transform& transform = body.ObjectTransform;
    const std::uint64_t revision = transform.Revision();
    if (revision == body.SyncedRevision) {
        return;
    }
    body.SyncedRevision = revision;
    const Pose pose = posepath::WorldPose(transform);
    if (pose == body.SyncedPose) {
        return;
    }
    // Game code moved the transform: a teleport.
    body.SyncedPose = pose;
    if (body.OutOfWorld) {
        body.PlacementPending = true; // nothing reads its frame before PlacedBody
        return;
    }
    PlaceRigidBody(body, pose);
}

void PhysicsWorld::SyncCollider(ColliderRecord& collider)
{
    if (collider.Placement == ColliderPlacement::None) {
        return;
    }
    const std::uint64_t revision = collider.Owner.GetTransform().Revision();
    const bool unmoved = revision == collider.SyncedRevision && !collider.ShapeDirty;
    if (!unmoved && WorldScale(collider.Owner) != collider.ShapeScale) {
        MarkColliderShapeDirty(collider);
        return;
    }
    if (collider.Placement == ColliderPlacement::Standalone) {
        if (collider.Object == nullptr || collider.Object->getBroadphaseHandle() == nullptr) {
            return;
        }
        if (collider.Owner.GetSceneObject().Layer() != collider.SyncedLayer) {
            RemoveColliderObject(collider);
            AddColliderObject(collider);
        }
        if (unmoved) {
            return;
        }
        collider.SyncedRevision = revision;
        const Pose pose = WorldShapePose(collider.Owner);
        if (pose == collider.SyncedPose) {
            return;
        }
        collider.SyncedPose = pose;
        if (collider.Body == nullptr && !collider.Owner.IsTrigger()) {
            WakeTouching(collider.Object.get());
        }
        collider.Object->setWorldTransform(ToBullet(pose));
        collider.Object->setInterpolationWorldTransform(ToBullet(pose));
        UpdateBounds(m_Bullet->World, *collider.Object);
        return;
    }

    // A compound child: only its place on the body can change (the body itself moves as one).
    BodyRecord& body = *collider.Body;
    if (unmoved) {
        return;
    }
    collider.SyncedRevision = revision;
    if (&collider.Owner.GetSceneObject() == &body.Owner.GetSceneObject()) {
        return;
    }
    const Pose relative = posepath::RelativePose(collider.Owner.GetTransform(), body.Owner.GetTransform(), collider.Owner.ShapeCenter());
    if (relative == collider.SyncedPose) {
        return;
    }
    collider.SyncedPose = relative;
    if (body.RigidBody->getCollisionShape() != body.Compound.get()) {
        // A lone shape sits at the centre of mass: the body is rebuilt around its new place.
        MarkBodyDirty(body);
        return;
    }
    btCompoundShape& compound = *body.Compound;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        if (compound.getChildShape(i) == collider.Shape.get()) {
            const Pose child{relative.Position - body.CenterOfMass, relative.Rotation};
            compound.updateChildTransform(i, ToBullet(child), true);
            UpdateBounds(m_Bullet->World, *body.RigidBody);
            break;
        }
    }
}

void PhysicsWorld::QueueMove(BodyRecord& body)
{
    if (!body.MoveQueued) {
        body.MoveQueued = true;
        m_QueuedMoves.push_back(&body);
    }
}

namespace {

// Registration order (the order of the world's list of bodies): Bullet's broadphase tree takes
// the moves' new bounds one by one, and its shape, so the order of the pairs it finds, depends on
// the order.
bool RegisteredBefore(const BodyRecord* a, const BodyRecord* b) { return a->Sequence < b->Sequence; }

} // namespace

void PhysicsWorld::ApplyMoves()
{
    for (BodyRecord* body : m_MovedBodies) {
        body->MovedThisStep = false;
    }
    m_MovedBodies.clear();
    std::sort(m_QueuedMoves.begin(), m_QueuedMoves.end(), RegisteredBefore);
    for (BodyRecord* body : m_QueuedMoves) {
        body->MoveQueued = false;
        if (!body->HasMoveTarget && !body->HasRotateTarget) {
            continue; // a teleport since took the target away
        }
        const Pose current = ObjectPose(*body);
        btRigidBody& rigidBody = *body->RigidBody;
        const Pose target{body->HasMoveTarget ? body->MoveTarget : current.Position,
                          body->HasRotateTarget ? body->RotateTarget : current.Rotation};
        const btTransform frame = ToBullet(target) * Offset(body->CenterOfMass);
        rigidBody.setWorldTransform(frame);
        if (body->Owner.IsKinematic()) {
            // The interpolation transform keeps the pose before the move: Bullet derives the
            // velocity of the move from the two, and contacts push with it.
        } else {
            rigidBody.setInterpolationWorldTransform(frame);
            rigidBody.activate(true);
        }
        UpdateBounds(m_Bullet->World, rigidBody);
        body->HasMoveTarget = false;
        body->HasRotateTarget = false;
        body->MovedThisStep = true;
        m_MovedBodies.push_back(body);
    }
    m_QueuedMoves.clear();
}

void PhysicsWorld::UpdateSolverIterations()
{
    if (m_SolverIterationsDirty) {
        m_SolverIterationsDirty = false;
        m_BodySolverIterations = 0;
        for (const std::unique_ptr<BodyRecord>& body : m_Bodies) {
            m_BodySolverIterations = std::max(m_BodySolverIterations, body->Owner.SolverVelocityIterations());
        }
    }
    m_Bullet->World.getSolverInfo().m_numIterations = std::max(m_SolverIterations, m_BodySolverIterations);
}

void PhysicsWorld::WriteBack()
{
    // What moved: awake dynamic bodies and kinematic bodies moved this step; the rest of the
    // bodies (resting, or kinematic and still) are not looked at.
    m_WriteOrder.clear();
    for (BodyRecord* body : m_DynamicBodies) {
        if (body->RigidBody->isActive()) {
            m_WriteOrder.push_back(body);
        }
    }
    for (BodyRecord* body : m_MovedBodies) {
        if (body->Owner.IsKinematic()) {
            m_WriteOrder.push_back(body);
        }
    }
    // Parents first: a child's world pose is set relative to its parent's new one.
    for (BodyRecord* body : m_WriteOrder) {
        body->Depth = posepath::Depth(body->Owner.GetTransform());
    }
    const auto before = [](const BodyRecord* a, const BodyRecord* b) {
        return a->Depth != b->Depth ? a->Depth < b->Depth : a->Sequence < b->Sequence;
    };
    std::sort(m_WriteOrder.begin(), m_WriteOrder.end(), before);
    for (BodyRecord* body : m_WriteOrder) {
        const Pose pose = ObjectPose(*body);
        Transform& transform = body->Owner.GetTransform();
        transform.SetPositionAndRotation(pose.Position, pose.Rotation);
        // What the next sync will read back, so that it sees no teleport.
        body->SyncedPose = posepath::WorldPose(transform);
        body->SyncedRevision = transform.Revision();
        for (ColliderRecord* trigger : body->Triggers) {
            SyncCollider(*trigger);
        }
    }
    m_WriteOrder.clear();
}

// --- Pending changes ----------------------------------------------------------------------------

void PhysicsWorld::FlushChanges()
{
    if (m_LayerRevision != Physics::LayerCollisionRevision()) {
        m_LayerRevision = Physics::LayerCollisionRevision();
        ReadPairRules();
        Refilter();
    }
    if (m_CapacityDirty) {
        m_CapacityDirty = false;
        ReserveCapacity();
    }
    if (!m_Dirty) {
        return;
    }
    m_Dirty = false;
    // What the queries keep of each proxy's colliders may be changing.
    m_Bullet->Broadphase.Queries.Invalidate();
    if (m_AttachmentsDirty) {
        m_AttachmentsDirty = false;
        PlaceQueuedColliders();
    }
    // Registration order, as passes over every collider and every body would take them.
    std::sort(m_QueuedShapes.begin(), m_QueuedShapes.end(),
              [](const ColliderRecord* a, const ColliderRecord* b) { return a->Sequence < b->Sequence; });
    for (ColliderRecord* collider : m_QueuedShapes) {
        collider->ShapeQueued = false;
        if (collider->Placement == ColliderPlacement::Standalone && collider->ShapeDirty) {
            RebuildStandaloneShape(*collider);
        }
    }
    m_QueuedShapes.clear();
    std::sort(m_QueuedRebuilds.begin(), m_QueuedRebuilds.end(), RegisteredBefore);
    // (By index: a rebuild that marked another body would add it to the list.)
    for (std::size_t i = 0; i < m_QueuedRebuilds.size(); ++i) {
        BodyRecord* body = m_QueuedRebuilds[i];
        body->RebuildQueued = false;
        if (body->ShapeDirty) {
            RebuildBody(*body);
        }
    }
    m_QueuedRebuilds.clear();
    // Only a change of a joint, of a body's frame, or of which bodies exist can make a joint out
    // of date: without one, a change elsewhere costs the joints nothing. A built joint hears of
    // every change to what it was made from (its own changes mark it, a body that goes marks the
    // joints built on it, a body whose frame moves queues them): only the queued joints are
    // looked at. A death or a rest turns a dozen bones over; every other ragdoll's joints stay
    // as they are.
    if (m_JointsDirty) {
        m_JointsDirty = false;
        RebuildQueuedJoints();
    }
}

void PhysicsWorld::ReserveCapacity()
{
    const std::size_t bodies = m_Bodies.size() + m_ParkedBodies.size();
    const std::size_t colliders = m_Colliders.size() + m_ParkedColliders.size();
    const std::size_t joints = m_Joints.size() + m_ParkedJoints.size();
    const std::size_t objects = bodies + colliders;
    // A joint gives the solver up to six rows; a body touches a couple of others at once, with
    // up to four points each.
    const std::size_t contacts = 4 * bodies;
    auto asInt = [](std::size_t count) { return static_cast<int>(std::min<std::size_t>(count, 1u << 24)); };
    m_Bullet->World.Reserve(asInt(objects), asInt(bodies), asInt(joints));
    m_Bullet->Solver.Reserve(asInt(bodies), asInt(joints), asInt(6 * joints), asInt(contacts));
    m_Bullet->Dispatcher.Reserve(asInt(contacts / 2));
    // A manifold for each pair of bodies in contact, and a collision algorithm for each pair of
    // objects near each other (more of those than of pairs that touch).
    bullet::KeepFreeBlocks(sizeof(btPersistentManifold), contacts / 2);
    bullet::KeepFreeBlocks(static_cast<std::size_t>(m_Bullet->Dispatcher.AlgorithmBlockSize()), contacts);
    // Each object's broadphase proxy and its two tree nodes; two references to each joint, on
    // the lists of the bodies it joins.
    bullet::KeepFreeBlocks(sizeof(btDbvtProxy), objects);
    bullet::KeepFreeBlocks(sizeof(btDbvtNode), 2 * objects);
    m_Bullet->Broadphase.Queries.Reserve(objects);
    // Two compound bodies that meet keep a cache of their children's pairs.
    bullet::KeepFreeBlocks(sizeof(btHashedSimplePairCache), 4);
    bullet::KeepFreeBlocks(2 * sizeof(void*), 2 * joints);
    bullet::KeepFreeBlocks(4 * sizeof(void*), joints);
    // The lists Bullet keeps out of reach while stepping (the islands' bodies, manifolds and
    // constraints) double as they grow: free blocks for each size of pointer list they can reach.
    for (std::size_t size = sizeof(void*); size <= 4096 && size <= 4 * sizeof(void*) * objects; size *= 2) {
        bullet::KeepFreeBlocks(size, 4);
    }
}

void PhysicsWorld::MarkColliderShapeDirty(ColliderRecord& collider)
{
    collider.ShapeDirty = true;
    if (!collider.ShapeQueued) {
        collider.ShapeQueued = true;
        m_QueuedShapes.push_back(&collider);
    }
    if (collider.Placement == ColliderPlacement::BodyPart) {
        MarkBodyDirty(*collider.Body);
    }
    m_Dirty = true;
}

void PhysicsWorld::MarkBodyDirty(BodyRecord& body)
{
    body.ShapeDirty = true;
    if (!body.RebuildQueued) {
        body.RebuildQueued = true;
        m_QueuedRebuilds.push_back(&body);
    }
    m_Dirty = true;
}

void PhysicsWorld::MarkJointDirty(JointRecord& joint)
{
    joint.Dirty = true;
    QueueJoint(joint);
    m_JointsDirty = true;
    m_Dirty = true;
}

void PhysicsWorld::Refilter()
{
    for (const std::unique_ptr<BodyRecord>& body : m_Bodies) {
        RemoveBodyObject(*body);
        AddBodyObject(*body);
    }
    for (const std::unique_ptr<ColliderRecord>& collider : m_Colliders) {
        if (collider->Object != nullptr && collider->Object->getBroadphaseHandle() != nullptr) {
            RemoveColliderObject(*collider);
            AddColliderObject(*collider);
        }
    }
}

void PhysicsWorld::ReadPairRules()
{
    for (int layer = 0; layer < SceneObject::LayerCount; ++layer) {
        m_Bullet->Filter.WithinHierarchy[static_cast<std::size_t>(layer)] = Physics::LayerHierarchyOnlyMask(layer);
    }
}

void PhysicsWorld::RefilterMovedHierarchies()
{
    const auto& rules = m_Bullet->Filter.WithinHierarchy;
    for (const std::unique_ptr<BodyRecord>& body : m_Bodies) {
        btRigidBody& rigidBody = *body->RigidBody;
        if (rigidBody.getBroadphaseHandle() == nullptr || rules[static_cast<std::size_t>(body->SyncedLayer)] == 0 ||
            HierarchyKey(body->ObjectTransform) == rigidBody.getUserIndex3()) {
            continue;
        }
        // What rested on it may rest on it no longer.
        WakeTouching(&rigidBody);
        RemoveBodyObject(*body);
        AddBodyObject(*body);
    }
    for (const std::unique_ptr<ColliderRecord>& collider : m_Colliders) {
        btCollisionObject* object = collider->Object.get();
        if (object == nullptr || object->getBroadphaseHandle() == nullptr ||
            rules[static_cast<std::size_t>(collider->SyncedLayer)] == 0 ||
            HierarchyKey(collider->Owner.GetTransform()) == object->getUserIndex3()) {
            continue;
        }
        RemoveColliderObject(*collider);
        AddColliderObject(*collider);
    }
}

} // namespace engine
