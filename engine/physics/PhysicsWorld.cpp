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
#include "engine/physics/PosePath.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

using bullet::FromBullet;
using bullet::ToBullet;

namespace {

std::vector<PhysicsWorld*>& Worlds()
{
    static std::vector<PhysicsWorld*> worlds;
    return worlds;
}

int LayerGroup(int layer) { return static_cast<int>(1u << layer); }
int LayerMask(int layer) { return static_cast<int>(Physics::LayerCollisionMask(layer)); }

btTransform Offset(const Vector3& offset) { return btTransform(btQuaternion::getIdentity(), ToBullet(offset)); }

// Bounds are kept only for objects in the collision world.
void UpdateBounds(btCollisionWorld& world, btCollisionObject& object)
{
    if (object.getBroadphaseHandle() != nullptr) {
        world.updateSingleAabb(&object);
    }
}

bool IsShapeless(const btCollisionObject& object)
{
    const btCollisionShape* shape = object.getCollisionShape();
    return shape == nullptr ||
           (shape->isCompound() && static_cast<const btCompoundShape*>(shape)->getNumChildShapes() == 0);
}

} // namespace

// --- Lifetime -----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Runtime& runtime) : m_Runtime(runtime), m_Bullet(std::make_unique<Bullet>())
{
    // Keeps the free lists Bullet allocates from in the program.
    [[maybe_unused]] static const volatile bool pooled = bullet::MemoryPoolsInstalled;
    btDiscreteDynamicsWorld& world = m_Bullet->World;
    world.setGravity(ToBullet(m_Gravity));
    // Static objects move only when game code moves them; the sync updates those bounds itself.
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = m_SolverIterations;
    m_Bullet->Broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&m_Bullet->Filter);
    m_LayerRevision = Physics::LayerCollisionRevision();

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
        if (auto* body = dynamic_cast<PhysicsBody*>(component); body != nullptr && body->m_World == nullptr) {
            AddBody(*body);
        } else if (auto* collider = dynamic_cast<Collider*>(component);
                   collider != nullptr && collider->m_World == nullptr) {
            AddCollider(*collider);
        } else if (auto* joint = dynamic_cast<Joint*>(component); joint != nullptr && joint->m_World == nullptr) {
            AddJoint(*joint);
        }
    }
}

PhysicsWorld::~PhysicsWorld()
{
    m_Runtime.RemoveSystem(*this);
    std::erase(Worlds(), this);

    // The components outlive the world: take their Bullet state away from them.
    for (Joint* joint : m_Joints) {
        DestroyJointConstraint(*joint);
        joint->m_World = nullptr;
    }
    for (Collider* collider : m_Colliders) {
        UnplaceCollider(*collider);
        collider->m_World = nullptr;
    }
    for (PhysicsBody* body : m_Bodies) {
        RemoveBodyObject(*body);
        body->m_RigidBody.reset();
        body->m_Compound.reset();
        body->m_World = nullptr;
    }
    m_Contacts.Clear();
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
    for (PhysicsBody* body : m_Bodies) {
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
    for (PhysicsBody* body : m_Bodies) {
        SyncBody(*body);
    }
    for (Collider* collider : m_Colliders) {
        SyncCollider(*collider);
    }
}

void PhysicsWorld::SyncBody(PhysicsBody& body)
{
    btRigidBody& rigidBody = *body.m_RigidBody;
    if (body.GetSceneObject().Layer() != body.m_SyncedLayer) {
        RemoveBodyObject(body);
        AddBodyObject(body);
    }
    // Nothing on the way to the root changed: the pose is what it was.
    const Transform& transform = body.GetTransform();
    if (transform.Revision() == body.m_SyncedRevision) {
        return;
    }
    body.m_SyncedRevision = transform.Revision();
    const Pose pose = posepath::WorldPose(transform);
    if (pose == body.m_SyncedPose) {
        return;
    }
    // Game code moved the transform: a teleport.
    body.m_SyncedPose = pose;
    const btTransform frame = ToBullet(pose) * Offset(body.m_CenterOfMass);
    rigidBody.setWorldTransform(frame);
    rigidBody.setInterpolationWorldTransform(frame);
    if (!body.m_IsKinematic) {
        rigidBody.activate(true);
    }
    UpdateBounds(m_Bullet->World, rigidBody);
}

void PhysicsWorld::SyncCollider(Collider& collider)
{
    if (collider.m_Placement == Collider::Placement::None) {
        return;
    }
    const std::uint64_t revision = collider.GetTransform().Revision();
    const bool unmoved = revision == collider.m_SyncedRevision && !collider.m_ShapeDirty;
    if (!unmoved && collider.WorldScale() != collider.m_ShapeScale) {
        MarkColliderShapeDirty(collider);
        return;
    }
    if (collider.m_Placement == Collider::Placement::Standalone) {
        if (collider.m_Object == nullptr || collider.m_Object->getBroadphaseHandle() == nullptr) {
            return;
        }
        if (collider.GetSceneObject().Layer() != collider.m_SyncedLayer) {
            RemoveColliderObject(collider);
            AddColliderObject(collider);
        }
        if (unmoved) {
            return;
        }
        collider.m_SyncedRevision = revision;
        const Pose pose = collider.WorldShapePose();
        if (pose == collider.m_SyncedPose) {
            return;
        }
        collider.m_SyncedPose = pose;
        if (collider.m_Body == nullptr && !collider.m_IsTrigger) {
            WakeTouching(collider.m_Object.get());
        }
        collider.m_Object->setWorldTransform(ToBullet(pose));
        collider.m_Object->setInterpolationWorldTransform(ToBullet(pose));
        UpdateBounds(m_Bullet->World, *collider.m_Object);
        return;
    }

    // A compound child: only its place on the body can change (the body itself moves as one).
    PhysicsBody& body = *collider.m_Body;
    if (unmoved) {
        return;
    }
    collider.m_SyncedRevision = revision;
    if (&collider.GetSceneObject() == &body.GetSceneObject()) {
        return;
    }
    const Pose relative = posepath::RelativePose(collider.GetTransform(), body.GetTransform(), collider.ShapeCenter());
    if (relative == collider.m_SyncedPose) {
        return;
    }
    collider.m_SyncedPose = relative;
    if (body.m_RigidBody->getCollisionShape() != body.m_Compound.get()) {
        // A lone shape sits at the centre of mass: the body is rebuilt around its new place.
        MarkBodyDirty(body);
        return;
    }
    btCompoundShape& compound = *body.m_Compound;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        if (compound.getChildShape(i) == collider.m_Shape.get()) {
            const Pose child{relative.Position - body.m_CenterOfMass, relative.Rotation};
            compound.updateChildTransform(i, ToBullet(child), true);
            UpdateBounds(m_Bullet->World, *body.m_RigidBody);
            break;
        }
    }
}

void PhysicsWorld::ApplyMoves()
{
    for (PhysicsBody* body : m_Bodies) {
        body->m_MovedThisStep = false;
        if (!body->m_HasMoveTarget && !body->m_HasRotateTarget) {
            continue;
        }
        btRigidBody& rigidBody = *body->m_RigidBody;
        const Pose current = body->ObjectPose();
        const Pose target{body->m_HasMoveTarget ? body->m_MoveTarget : current.Position,
                          body->m_HasRotateTarget ? body->m_RotateTarget : current.Rotation};
        const btTransform frame = ToBullet(target) * Offset(body->m_CenterOfMass);
        rigidBody.setWorldTransform(frame);
        if (body->m_IsKinematic) {
            // The interpolation transform keeps the pose before the move: Bullet derives the
            // velocity of the move from the two, and contacts push with it.
        } else {
            rigidBody.setInterpolationWorldTransform(frame);
            rigidBody.activate(true);
        }
        UpdateBounds(m_Bullet->World, rigidBody);
        body->m_HasMoveTarget = false;
        body->m_HasRotateTarget = false;
        body->m_MovedThisStep = true;
    }
}

void PhysicsWorld::UpdateSolverIterations()
{
    int iterations = m_SolverIterations;
    for (const PhysicsBody* body : m_Bodies) {
        iterations = std::max(iterations, body->m_SolverVelocityIterations);
    }
    m_Bullet->World.getSolverInfo().m_numIterations = iterations;
}

void PhysicsWorld::WriteBack()
{
    // Parents first: a child's world pose is set relative to its parent's new one.
    for (PhysicsBody* body : m_WriteOrder) {
        body->m_Depth = posepath::Depth(body->GetTransform());
    }
    std::sort(m_WriteOrder.begin(), m_WriteOrder.end(), [](const PhysicsBody* a, const PhysicsBody* b) {
        return a->m_Depth != b->m_Depth ? a->m_Depth < b->m_Depth : a->m_Sequence < b->m_Sequence;
    });
    for (PhysicsBody* body : m_WriteOrder) {
        const bool moved = body->m_IsKinematic ? body->m_MovedThisStep : body->m_RigidBody->isActive();
        if (!moved) {
            continue;
        }
        const Pose pose = body->ObjectPose();
        Transform& transform = body->GetTransform();
        transform.SetPositionAndRotation(pose.Position, pose.Rotation);
        // What the next sync will read back, so that it sees no teleport.
        body->m_SyncedPose = posepath::WorldPose(transform);
        body->m_SyncedRevision = transform.Revision();
        for (Collider* trigger : body->m_Triggers) {
            SyncCollider(*trigger);
        }
    }
}

// --- Pending changes ----------------------------------------------------------------------------

void PhysicsWorld::FlushChanges()
{
    if (m_LayerRevision != Physics::LayerCollisionRevision()) {
        m_LayerRevision = Physics::LayerCollisionRevision();
        Refilter();
    }
    if (!m_Dirty) {
        return;
    }
    m_Dirty = false;
    if (m_AttachmentsDirty) {
        m_AttachmentsDirty = false;
        for (Collider* collider : m_Colliders) {
            PlaceCollider(*collider);
        }
    }
    for (Collider* collider : m_Colliders) {
        if (collider->m_Placement == Collider::Placement::Standalone && collider->m_ShapeDirty) {
            RebuildStandaloneShape(*collider);
        }
    }
    for (PhysicsBody* body : m_Bodies) {
        if (body->m_ShapeDirty) {
            RebuildBody(*body);
        }
    }
    // Only a change of a joint, of a body's frame, or of which bodies exist can make a joint out
    // of date: without one, a change elsewhere costs the joints nothing.
    if (m_JointsDirty) {
        m_JointsDirty = false;
        for (Joint* joint : m_Joints) {
            RebuildJoint(*joint);
        }
    }
}

void PhysicsWorld::MarkAttachmentsDirty()
{
    m_AttachmentsDirty = true;
    m_Dirty = true;
}

void PhysicsWorld::MarkColliderShapeDirty(Collider& collider)
{
    collider.m_ShapeDirty = true;
    if (collider.m_Placement == Collider::Placement::BodyPart) {
        collider.m_Body->m_ShapeDirty = true;
    }
    m_Dirty = true;
}

void PhysicsWorld::MarkBodyDirty(PhysicsBody& body)
{
    body.m_ShapeDirty = true;
    m_Dirty = true;
}

void PhysicsWorld::MarkJointDirty(Joint& joint)
{
    joint.m_Dirty = true;
    m_JointsDirty = true;
    m_Dirty = true;
}

void PhysicsWorld::Refilter()
{
    for (PhysicsBody* body : m_Bodies) {
        RemoveBodyObject(*body);
        AddBodyObject(*body);
    }
    for (Collider* collider : m_Colliders) {
        if (collider->m_Object != nullptr && collider->m_Object->getBroadphaseHandle() != nullptr) {
            RemoveColliderObject(*collider);
            AddColliderObject(*collider);
        }
    }
}

// --- Bodies -------------------------------------------------------------------------------------

void PhysicsWorld::AddBody(PhysicsBody& body)
{
    assert(body.m_World == nullptr);
    body.m_World = this;
    body.m_Sequence = m_NextSequence++;
    body.m_CenterOfMass = Vector3::Zero();
    body.m_SyncedPose = posepath::WorldPose(body.GetTransform());
    body.m_SyncedRevision = body.GetTransform().Revision();
    body.m_HasMoveTarget = false;
    body.m_HasRotateTarget = false;
    body.m_WorldJoints = 0;
    body.m_OutOfWorld = false;
    body.m_Compound = std::make_unique<btCompoundShape>(false, 4);

    // Mass properties are set for real once the body's colliders are in (RebuildBody).
    const btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, body.m_Compound.get());
    body.m_RigidBody = std::make_unique<btRigidBody>(info);
    btRigidBody& rigidBody = *body.m_RigidBody;
    rigidBody.setWorldTransform(ToBullet(body.m_SyncedPose));
    rigidBody.setInterpolationWorldTransform(ToBullet(body.m_SyncedPose));
    rigidBody.setUserPointer(&body);
    rigidBody.setUserIndex(bullet::BodyObjectKind);
    rigidBody.setUserIndex2(body.InstanceId());
    rigidBody.setFlags(rigidBody.getFlags() | BT_DISABLE_WORLD_GRAVITY);

    m_Bodies.push_back(&body);
    m_WriteOrder.push_back(&body);
    m_JointsDirty = true; // a joint on its object, or connected to it, may act now
    ApplyBodyType(body);
    MarkBodyDirty(body);
    // The new body may take colliders from a body further up, or static ones.
    MarkAttachmentsDirty();
}

void PhysicsWorld::RemoveBody(PhysicsBody& body)
{
    assert(body.m_World == this);
    // Constraints point at the rigid body: they go first.
    for (Joint* joint : m_Joints) {
        if (joint->m_BuiltBody == &body || joint->m_BuiltConnected == &body) {
            DestroyJointConstraint(*joint);
            MarkJointDirty(*joint);
        }
    }
    // Its colliders are placed afresh at the next flush: on a body further up, or static.
    WakeTouching(body.m_RigidBody.get());
    RemoveBodyObject(body);
    body.m_RigidBody->setCollisionShape(body.m_Compound.get());
    btCompoundShape& compound = *body.m_Compound;
    while (compound.getNumChildShapes() > 0) {
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    }
    for (Collider* solid : body.m_Solids) {
        solid->m_Placement = Collider::Placement::None;
        solid->m_Body = nullptr;
    }
    body.m_Solids.clear();
    while (!body.m_Triggers.empty()) {
        UnplaceCollider(*body.m_Triggers.back());
    }
    body.m_RigidBody.reset();
    body.m_Compound.reset();
    body.m_World = nullptr;
    std::erase(m_Bodies, &body);
    std::erase(m_WriteOrder, &body);
    m_JointsDirty = true;
    MarkAttachmentsDirty();
}

bool PhysicsWorld::WantsBodyInWorld(const PhysicsBody& body)
{
    // A kinematic body with nothing to collide with and no joint to a simulated body (the bones of
    // a living character's ragdoll) has no effect on the simulation: Bullet never sees it, so it
    // costs no bounds, no broadphase proxy and no pass of the step.
    return !body.m_IsKinematic || body.m_WorldJoints > 0 || !IsShapeless(*body.m_RigidBody);
}

void PhysicsWorld::AddBodyObject(PhysicsBody& body)
{
    btRigidBody& rigidBody = *body.m_RigidBody;
    const int layer = body.GetSceneObject().Layer();
    body.m_SyncedLayer = layer;
    if (!WantsBodyInWorld(body)) {
        body.m_OutOfWorld = true;
        return;
    }
    if (body.m_OutOfWorld && body.m_IsKinematic) {
        // Bullet derives a kinematic body's velocity from its last two poses: moves made while
        // it was out of the world are not a velocity.
        rigidBody.setInterpolationWorldTransform(rigidBody.getWorldTransform());
    }
    body.m_OutOfWorld = false;
    m_Bullet->World.addRigidBody(&rigidBody, LayerGroup(layer), LayerMask(layer));
    if (body.m_IsKinematic) {
        rigidBody.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rigidBody.forceActivationState(ACTIVE_TAG);
        rigidBody.activate(true);
    }
}

void PhysicsWorld::RemoveBodyObject(PhysicsBody& body)
{
    if (body.m_RigidBody != nullptr && body.m_RigidBody->getBroadphaseHandle() != nullptr) {
        m_Bullet->World.removeRigidBody(body.m_RigidBody.get());
    }
}

void PhysicsWorld::UpdateBodyMembership(PhysicsBody& body)
{
    const bool inWorld = body.m_RigidBody->getBroadphaseHandle() != nullptr;
    if (inWorld == WantsBodyInWorld(body)) {
        return;
    }
    if (inWorld) {
        WakeTouching(body.m_RigidBody.get());
        RemoveBodyObject(body);
        body.m_OutOfWorld = true;
    } else {
        AddBodyObject(body);
    }
}

void PhysicsWorld::ApplyBodyType(PhysicsBody& body)
{
    btRigidBody& rigidBody = *body.m_RigidBody;
    RemoveBodyObject(body);
    int flags = rigidBody.getCollisionFlags();
    flags = body.m_IsKinematic ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT)
                               : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    rigidBody.setCollisionFlags(flags);
    if (body.m_IsKinematic) {
        rigidBody.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    } else {
        rigidBody.setMassProps(body.m_Mass, ToBullet(body.m_LocalInertia));
    }
    rigidBody.updateInertiaTensor();
    // A switch starts from rest: a kinematic body's last move says nothing about a dynamic one.
    rigidBody.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rigidBody.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rigidBody.clearForces();
    rigidBody.setInterpolationWorldTransform(rigidBody.getWorldTransform());
    AddBodyObject(body);
    ApplyBodySettings(body);
    // Joints act only while one of their bodies is simulated.
    for (Joint* joint : m_Joints) {
        if (joint->m_BuiltBody == &body || joint->m_BuiltConnected == &body) {
            UpdateJointMembership(*joint);
        }
    }
    UpdateBodyMembership(body);
}

void PhysicsWorld::TeleportBody(PhysicsBody& body, const Pose& pose)
{
    btRigidBody& rigidBody = *body.m_RigidBody;
    const btTransform frame = ToBullet(pose) * Offset(body.m_CenterOfMass);
    rigidBody.setWorldTransform(frame);
    rigidBody.setInterpolationWorldTransform(frame);
    if (!body.m_IsKinematic) {
        rigidBody.activate(true);
    }
    UpdateBounds(m_Bullet->World, rigidBody);
    body.m_HasMoveTarget = false;
    body.m_HasRotateTarget = false;
    Transform& transform = body.GetTransform();
    transform.SetPositionAndRotation(pose.Position, pose.Rotation);
    body.m_SyncedPose = posepath::WorldPose(transform);
    body.m_SyncedRevision = transform.Revision();
    for (Collider* trigger : body.m_Triggers) {
        SyncCollider(*trigger);
    }
}

void PhysicsWorld::ApplyBodySettings(PhysicsBody& body)
{
    btRigidBody& rigidBody = *body.m_RigidBody;
    rigidBody.setDamping(body.m_Drag, body.m_AngularDrag);
    rigidBody.setSleepingThresholds(body.m_SleepLinearSpeed, body.m_SleepAngularSpeed);
    rigidBody.setFriction(body.m_Friction);
    rigidBody.setAngularFactor(body.m_FreezeRotation ? 0.0f : 1.0f);
    const bool gravity = body.m_UseGravity && !body.m_IsKinematic;
    rigidBody.setGravity(gravity ? ToBullet(m_Gravity) : btVector3(0.0f, 0.0f, 0.0f));
    if (!body.m_IsKinematic) {
        rigidBody.activate(true);
    }
}

void PhysicsWorld::SetBodyShape(PhysicsBody& body, btCollisionShape& shape)
{
    btRigidBody& rigidBody = *body.m_RigidBody;
    if (rigidBody.getCollisionShape() == &shape) {
        return;
    }
    // Out of the world and back, so that no cached pair or bound keeps the old shape.
    const bool inWorld = rigidBody.getBroadphaseHandle() != nullptr;
    if (inWorld) {
        WakeTouching(&rigidBody);
        RemoveBodyObject(body);
    }
    rigidBody.setCollisionShape(&shape);
    if (inWorld) {
        AddBodyObject(body);
    }
}

void PhysicsWorld::RebuildBody(PhysicsBody& body)
{
    body.m_ShapeDirty = false;
    const Pose objectPose = body.ObjectPose();
    ClearBodyShape(body);
    const SolidShapes solids = BuildSolidShapes(body);
    btVector3 inertia;
    btCollisionShape& shape = ChooseBodyShape(body, solids, inertia);
    ApplyMassProperties(body, inertia);
    MoveCenterOfMass(body, objectPose, solids.CenterOfMass);
    InstallBodyShape(body, shape);
    UpdateBodyMembership(body);
}

void PhysicsWorld::ClearBodyShape(PhysicsBody& body)
{
    // The colliders' shapes may be remade next: nothing may point at them meanwhile.
    btCompoundShape& compound = *body.m_Compound;
    SetBodyShape(body, compound);
    while (compound.getNumChildShapes() > 0) {
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    }
}

PhysicsWorld::SolidShapes PhysicsWorld::BuildSolidShapes(PhysicsBody& body)
{
    // Shapes and places first; the centre of mass is their volume-weighted centre.
    float volume = 0.0f;
    Vector3 weighted;
    SolidShapes solids;
    for (Collider* solid : body.m_Solids) {
        const Vector3 scale = solid->WorldScale();
        if (solid->m_ShapeDirty || solid->m_Shape == nullptr || scale != solid->m_ShapeScale) {
            solid->m_Shape = solid->BuildShape(scale);
            solid->m_ShapeScale = scale;
            solid->m_ShapeDirty = false;
            if (solid->m_Shape != nullptr) {
                solid->m_Shape->setUserPointer(solid);
            }
        }
        solid->m_SyncedPose =
            posepath::RelativePose(solid->GetTransform(), body.GetTransform(), solid->ShapeCenter());
        solid->m_SyncedRevision = 0;
        if (solid->m_Shape != nullptr) {
            const float v = solid->ShapeVolume(scale);
            volume += v;
            weighted += solid->m_SyncedPose.Position * v;
            solids.Lone = solid;
            ++solids.Count;
        }
    }
    solids.CenterOfMass = solids.Count == 1 ? solids.Lone->m_SyncedPose.Position
                          : volume > 0.0f   ? weighted / volume
                                            : Vector3::Zero();
    return solids;
}

btCollisionShape& PhysicsWorld::ChooseBodyShape(PhysicsBody& body, const SolidShapes& solids, btVector3& inertia)
{
    // One shape that is not turned against the body is the body's shape itself (the common case:
    // a character's capsule, a bone's collider); anything else is a compound. Pairs of compounds
    // make Bullet allocate whenever they meet, lone shapes never do.
    inertia.setValue(0.1f * body.m_Mass, 0.1f * body.m_Mass, 0.1f * body.m_Mass); // a half-metre ball
    btCompoundShape& compound = *body.m_Compound;
    if (solids.Count == 1 && std::fabs(solids.Lone->m_SyncedPose.Rotation.w) > 1.0f - 1e-6f) {
        btCollisionShape& shape = *solids.Lone->m_Shape;
        shape.calculateLocalInertia(body.m_Mass, inertia);
        return shape;
    }
    if (solids.Count > 0) {
        for (Collider* solid : body.m_Solids) {
            if (solid->m_Shape != nullptr) {
                const Pose child{solid->m_SyncedPose.Position - solids.CenterOfMass, solid->m_SyncedPose.Rotation};
                compound.addChildShape(ToBullet(child), solid->m_Shape.get());
            }
        }
        compound.recalculateLocalAabb();
        compound.calculateLocalInertia(body.m_Mass, inertia); // from its bounding box
    }
    return compound;
}

void PhysicsWorld::ApplyMassProperties(PhysicsBody& body, const btVector3& inertia)
{
    body.m_LocalInertia = FromBullet(inertia);
    if (!body.m_IsKinematic) {
        body.m_RigidBody->setMassProps(body.m_Mass, inertia);
        body.m_RigidBody->updateInertiaTensor();
    }
}

void PhysicsWorld::MoveCenterOfMass(PhysicsBody& body, const Pose& objectPose, const Vector3& centerOfMass)
{
    if (centerOfMass == body.m_CenterOfMass) {
        return;
    }
    body.m_CenterOfMass = centerOfMass;
    const btTransform frame = ToBullet(objectPose) * Offset(centerOfMass);
    body.m_RigidBody->setWorldTransform(frame);
    body.m_RigidBody->setInterpolationWorldTransform(frame);
    ++body.m_Revision; // joints rebuild around the new frame
    m_JointsDirty = true;
}

void PhysicsWorld::InstallBodyShape(PhysicsBody& body, btCollisionShape& shape)
{
    btRigidBody& rigidBody = *body.m_RigidBody;
    SetBodyShape(body, shape);
    if (&shape == body.m_Compound.get() && rigidBody.getBroadphaseHandle() != nullptr) {
        // Cached contacts refer to the old children.
        m_Bullet->Broadphase.getOverlappingPairCache()->cleanProxyFromPairs(rigidBody.getBroadphaseHandle(),
                                                                            &m_Bullet->Dispatcher);
        UpdateBounds(m_Bullet->World, rigidBody);
    }
    if (!body.m_IsKinematic) {
        rigidBody.activate(true);
    }
}

// --- Colliders ----------------------------------------------------------------------------------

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

// --- Joints -------------------------------------------------------------------------------------

void PhysicsWorld::AddJoint(Joint& joint)
{
    assert(joint.m_World == nullptr);
    joint.m_World = this;
    m_Joints.push_back(&joint);
    MarkJointDirty(joint);
}

void PhysicsWorld::RemoveJoint(Joint& joint)
{
    assert(joint.m_World == this);
    DestroyJointConstraint(joint);
    std::erase(m_Joints, &joint);
    joint.m_World = nullptr;
}

bool PhysicsWorld::WantsJointInWorld(const Joint& joint)
{
    // Between bodies that only game code moves a joint has nothing to do.
    return joint.m_Constraint != nullptr && joint.m_BuiltBody != nullptr &&
           (!joint.m_BuiltBody->m_IsKinematic ||
            (joint.m_BuiltConnected != nullptr && !joint.m_BuiltConnected->m_IsKinematic));
}

void PhysicsWorld::UpdateJointMembership(Joint& joint)
{
    const bool wanted = WantsJointInWorld(joint);
    if (wanted == joint.m_InWorld) {
        return;
    }
    PhysicsBody* bodies[] = {joint.m_BuiltBody, joint.m_BuiltConnected};
    if (wanted) {
        // The bodies join the world before the constraint that refers to them.
        for (PhysicsBody* body : bodies) {
            if (body != nullptr) {
                ++body->m_WorldJoints;
                UpdateBodyMembership(*body);
            }
        }
        m_Bullet->World.addConstraint(joint.m_Constraint.get(), true);
        joint.m_InWorld = true;
        return;
    }
    m_Bullet->World.removeConstraint(joint.m_Constraint.get());
    joint.m_InWorld = false;
    for (PhysicsBody* body : bodies) {
        if (body != nullptr) {
            --body->m_WorldJoints;
            UpdateBodyMembership(*body);
        }
    }
}

void PhysicsWorld::DestroyJointConstraint(Joint& joint)
{
    if (joint.m_Constraint != nullptr) {
        if (joint.m_InWorld) {
            m_Bullet->World.removeConstraint(joint.m_Constraint.get());
            joint.m_InWorld = false;
            for (PhysicsBody* body : {joint.m_BuiltBody, joint.m_BuiltConnected}) {
                if (body != nullptr) {
                    --body->m_WorldJoints;
                    UpdateBodyMembership(*body);
                }
            }
        }
        joint.m_Constraint.reset();
    }
    joint.m_BuiltBody = nullptr;
    joint.m_BuiltConnected = nullptr;
}

void PhysicsWorld::RebuildJoint(Joint& joint)
{
    PhysicsBody* own = nullptr;
    PhysicsBody* other = nullptr;
    if (!FindJointBodies(joint, own, other)) {
        DestroyJointConstraint(joint);
        return;
    }
    if (IsJointUpToDate(joint, *own, other)) {
        return;
    }
    DestroyJointConstraint(joint);
    joint.m_Dirty = false;
    BuildJointConstraint(joint, *own, other);
}

bool PhysicsWorld::FindJointBodies(Joint& joint, PhysicsBody*& own, PhysicsBody*& other)
{
    own = joint.GetSceneObject().GetComponent<PhysicsBody>();
    other = joint.m_ConnectedBody.Get();
    if (own == nullptr || own->m_World != this || (joint.m_HasConnectedBody && (other == nullptr || other->m_World != this))) {
        if (own == nullptr && !joint.m_Reported) {
            joint.m_Reported = true;
            Log::Error("Joint on '{}' needs a PhysicsBody on the same object", joint.GetSceneObject().Name());
        }
        return false;
    }
    if (other == own) {
        if (!joint.m_Reported) {
            joint.m_Reported = true;
            Log::Error("Joint on '{}' is connected to its own body", joint.GetSceneObject().Name());
        }
        return false;
    }
    return true;
}

bool PhysicsWorld::IsJointUpToDate(const Joint& joint, const PhysicsBody& own, const PhysicsBody* other)
{
    return joint.m_Constraint != nullptr && !joint.m_Dirty && joint.m_BuiltBody == &own &&
           joint.m_BuiltConnected == other && joint.m_BuiltBodyRevision == own.m_Revision &&
           (other == nullptr || joint.m_BuiltConnectedRevision == other->m_Revision);
}

btTransform PhysicsWorld::JointWorldFrame(const Joint& joint)
{
    // The anchor, with the axes turned as the object is.
    const Transform& transform = joint.GetTransform();
    const Quaternion rotation = transform.Rotation();
    Vector3 axis = (rotation * joint.m_Axis).Normalized();
    if (axis == Vector3::Zero()) {
        axis = rotation * Vector3::Right();
    }
    Vector3 swing = rotation * joint.m_SwingAxis;
    swing = (swing - axis * Vector3::Dot(swing, axis)).Normalized();
    if (swing == Vector3::Zero()) {
        swing = Vector3::Cross(axis, std::fabs(axis.y) < 0.9f ? Vector3::Up() : Vector3::Right()).Normalized();
    }
    const Vector3 third = Vector3::Cross(axis, swing);
    auto basisFromColumns = [](const Vector3& x, const Vector3& y, const Vector3& z) {
        return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    };
    // Bullet's hinge turns about the frame's z axis, the cone-twist joint twists about its x axis.
    const btMatrix3x3 basis = joint.m_Type == JointType::Hinge ? basisFromColumns(swing, third, axis)
                                                               : basisFromColumns(axis, swing, third);
    return btTransform(basis, ToBullet(transform.TransformPoint(joint.m_Anchor)));
}

std::unique_ptr<btTypedConstraint> PhysicsWorld::MakeConstraint(const Joint& joint, btRigidBody& bodyA,
                                                                 btRigidBody& bodyB, const btTransform& frameA,
                                                                 const btTransform& frameB)
{
    const JointLimits& limits = joint.m_Limits;
    const float minimumSpan = 0.001f;
    switch (joint.m_Type) {
    case JointType::Fixed:
        return std::make_unique<btFixedConstraint>(bodyA, bodyB, frameA, frameB);
    case JointType::Hinge: {
        auto hinge = std::make_unique<btHingeConstraint>(bodyA, bodyB, frameA, frameB, false);
        hinge->setLimit(limits.Low * Mathf::Deg2Rad, limits.High * Mathf::Deg2Rad);
        return hinge;
    }
    case JointType::ConeTwist: {
        // Bullet's twist range is symmetric: turn frame A to the middle of ours.
        const float middle = 0.5f * (limits.Low + limits.High) * Mathf::Deg2Rad;
        const float twistSpan = std::max(0.5f * (limits.High - limits.Low) * Mathf::Deg2Rad, minimumSpan);
        const btTransform turnedA = frameA * btTransform(btQuaternion(btVector3(1.0f, 0.0f, 0.0f), middle));
        auto cone = std::make_unique<btConeTwistConstraint>(bodyA, bodyB, turnedA, frameB);
        // Bullet's first span is about the frame's z axis, the second about its y axis.
        cone->setLimit(std::max(limits.Swing2 * Mathf::Deg2Rad, minimumSpan),
                       std::max(limits.Swing1 * Mathf::Deg2Rad, minimumSpan), twistSpan);
        return cone;
    }
    }
    return nullptr;
}

void PhysicsWorld::BuildJointConstraint(Joint& joint, PhysicsBody& own, PhysicsBody* other)
{
    const btTransform worldFrame = JointWorldFrame(joint);
    // The connected side holds the frame where it lies with the two objects in their rest pose,
    // so a remake in another pose keeps the limits where they were.
    const btTransform ownPose = ToBullet(posepath::WorldPose(joint.GetTransform()));
    const btTransform connectedPose =
        other != nullptr ? ToBullet(posepath::WorldPose(other->GetTransform())) : btTransform::getIdentity();
    if (!joint.m_HasRest) {
        joint.m_Rest = FromBullet(connectedPose.inverse() * ownPose);
        joint.m_HasRest = true;
    }
    const btTransform restFrame = connectedPose * ToBullet(joint.m_Rest) * ownPose.inverse() * worldFrame;

    btRigidBody& bodyA = *own.m_RigidBody;
    btRigidBody& bodyB = other != nullptr ? *other->m_RigidBody : btTypedConstraint::getFixedBody();
    const btTransform frameA = bodyA.getWorldTransform().inverse() * worldFrame;
    const btTransform frameB = other != nullptr ? bodyB.getWorldTransform().inverse() * restFrame : restFrame;
    joint.m_Constraint = MakeConstraint(joint, bodyA, bodyB, frameA, frameB);
    joint.m_BuiltBody = &own;
    joint.m_BuiltConnected = other;
    joint.m_BuiltBodyRevision = own.m_Revision;
    joint.m_BuiltConnectedRevision = other != nullptr ? other->m_Revision : 0;
    UpdateJointMembership(joint);
}

} // namespace engine
