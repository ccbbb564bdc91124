#pragma once

#include "engine/core/Runtime.h"
#include "engine/math/Pose.h"
#include "engine/math/Vector3.h"
#include "engine/physics/ContactDispatch.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionShape;
class btTransform;
class btTypedConstraint;
class btRigidBody;
class btVector3;

namespace engine {

class Collider;
class Joint;
enum class JointType;
class PhysicsBody;
struct BodyRecord;
struct ColliderRecord;
struct JointRecord;
struct JointSlot;

// One Bullet world: the bodies, colliders and joints of the scene, stepped once per fixed step of
// the runtime it was made for. Make it after the runtime and destroy it before the runtime; it
// adds itself to the runtime's systems and removes itself again. Physics components enabled while
// it lives join it (those already enabled when it is made are picked up then).
//
// One step (SimulateStep, after the components' step hooks):
//   1. transforms moved by game code since the last step teleport their bodies and colliders
//      (a transform whose revision did not grow is not read at all);
//   2. pending component changes are applied (new colliders, changed shapes, joints, layers);
//   3. pending MovePosition / MoveRotation targets are applied;
//   4. Bullet advances exactly one step of the given length (no sub-steps, no interpolation);
//   5. awake dynamic bodies and moved kinematic bodies write their pose to their transforms
//      (parents before children);
//   6. contacts that began and triggers entered or left are delivered to the components (see
//      ContactDispatch).
// The same scene built in the same order with the same inputs gives the same poses, step by step.
class PhysicsWorld final : public RuntimeSystem {
public:
    explicit PhysicsWorld(Runtime& runtime);
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld() override;

    // The world of the current runtime; null when it has none.
    static PhysicsWorld* Current();

    // Default (0, -9.81, 0) m/s^2.
    Vector3 Gravity() const { return m_Gravity; }
    void SetGravity(const Vector3& gravity);

    // Constraint solver iterations per step (default 10). Bullet has one count for the whole
    // world: a step uses the largest of this and every body's SolverVelocityIterations.
    int SolverIterations() const { return m_SolverIterations; }
    void SetSolverIterations(int iterations);

    // Steps simulated so far.
    std::int64_t StepCount() const { return m_StepCount; }

    void SimulateStep(float stepSeconds) override;

    // Applies pending component changes now (steps and queries do it themselves).
    void FlushChanges();
    // Reads every body's and collider's transform now, teleporting what game code moved.
    void SyncTransforms();

    // --- For the components and queries of engine/physics ------------------------------------
    // The world keeps what it simulates in records of its own (PhysicsRecords.h); the components
    // keep only their definition and a handle to their record.

    // The Bullet objects behind the world (BulletWorld.h).
    struct Bullet;
    Bullet& Objects() { return *m_Bullet; }

    // The world a physics component joins when it is enabled; without one a warning is logged
    // (once) and the component stays inert.
    static PhysicsWorld* ForComponent(const Component& component);

    // Registration, called by the components' enable and disable hooks (and by a new world for
    // the components already enabled).
    void AddBody(PhysicsBody& body, BodyRecord*& handle);
    void RemoveBody(BodyRecord& body);
    void AddCollider(Collider& collider, ColliderRecord*& handle);
    void RemoveCollider(ColliderRecord& collider);
    void AddJoint(Joint& joint, JointSlot& slot);
    void RemoveJoint(JointRecord& joint);
    // A component that leaves a world keeps its record there, with its Bullet objects, until it
    // joins again or goes: waking a character or laying out a ragdoll then builds nothing. A
    // component that may have a record kept calls this when it is destroyed.
    static void ForgetParked(const Component& component);

    // Change notices from the components. A collider's placement (part of which body's shape, or
    // an object of its own) may have changed: the collider's own, or, when a body comes or goes,
    // that of the colliders in the body's hierarchy.
    void MarkAttachmentsDirty(ColliderRecord& collider);
    void MarkColliderShapeDirty(ColliderRecord& collider);
    void MarkBodyDirty(BodyRecord& body);
    void MarkJointDirty(JointRecord& joint);
    // A body's SolverVelocityIterations changed.
    void MarkSolverIterationsDirty() { m_SolverIterationsDirty = true; }
    // A MovePosition or MoveRotation target was set on the body: it goes on the list of moves
    // the next step applies (once, however often the target is set).
    void QueueMove(BodyRecord& body);
    void ApplyBodyType(BodyRecord& body);
    void ApplyBodySettings(BodyRecord& body);
    void TeleportBody(BodyRecord& body, const Pose& pose);

private:
    // Puts the body's Bullet object at the pose (its centre of mass offset applied), awake if it
    // is simulated, with its bounds brought up to date.
    void PlaceRigidBody(BodyRecord& body, const Pose& pose);
    // Placement of colliders: a solid collider with a body is a child of the body's compound
    // shape; a trigger, or a collider without a body, is a collision object of its own.
    BodyRecord* FindOwningBody(const ColliderRecord& collider) const;
    void PlaceCollider(ColliderRecord& collider);
    // Puts the colliders under the body's object whose nearest body may be this one on the list
    // of placements of the next flush (those under another body of the world keep theirs).
    void QueuePlacementsUnder(const BodyRecord& body);
    void QueuePlacementsUnder(const Transform& transform, const BodyRecord& body);
    // Places the queued colliders, or every collider when objects moved between hierarchies since
    // every collider was last placed.
    void PlaceQueuedColliders();
    void UnplaceCollider(ColliderRecord& collider);
    void PlaceStandalone(ColliderRecord& collider);
    void RebuildStandaloneShape(ColliderRecord& collider);
    // Rebuilding a body's shape and mass, in its stages.
    struct SolidShapes {
        Vector3 CenterOfMass;     // in the object's frame (rotation only, m)
        ColliderRecord* Lone = nullptr; // the last solid with a shape
        int Count = 0;            // solids with a shape
    };
    void RebuildBody(BodyRecord& body);
    void ClearBodyShape(BodyRecord& body);
    SolidShapes BuildSolidShapes(BodyRecord& body);
    btCollisionShape& ChooseBodyShape(BodyRecord& body, const SolidShapes& solids, btVector3& inertia);
    void ApplyMassProperties(BodyRecord& body, const btVector3& inertia);
    void MoveCenterOfMass(BodyRecord& body, const Pose& objectPose, const Vector3& centerOfMass);
    void InstallBodyShape(BodyRecord& body, btCollisionShape& shape);
    void SetBodyShape(BodyRecord& body, btCollisionShape& shape);
    // Rebuilding a joint's constraint, in its stages.
    void RebuildJoint(JointRecord& joint);
    bool FindJointBodies(JointRecord& joint, BodyRecord*& own, BodyRecord*& other);
    static bool IsJointUpToDate(const JointRecord& joint, const BodyRecord& own, const BodyRecord* other);
    // The joint has a constraint, and neither of the bodies it was built on has moved its frame
    // since.
    static bool IsBuiltOnCurrentFrames(const JointRecord& joint);
    // The joint's frame in world space.
    static btTransform JointWorldFrame(const Joint& joint);
    static std::size_t ConstraintSize(JointType type);
    static std::unique_ptr<btTypedConstraint> MakeConstraint(const Joint& joint, btRigidBody& bodyA, btRigidBody& bodyB,
                                                             const btTransform& frameA, const btTransform& frameB);
    void BuildJointConstraint(JointRecord& joint, BodyRecord& own, BodyRecord* other);
    void QueueJoint(JointRecord& joint);
    void RebuildQueuedJoints();
    void DestroyJointConstraint(JointRecord& joint);
    // Membership of Bullet's world: bodies and joints that cannot take part stay out of it.
    static bool WantsBodyInWorld(const BodyRecord& body);
    static bool WantsJointInWorld(const JointRecord& joint);
    void UpdateBodyMembership(BodyRecord& body);
    void UpdateJointMembership(JointRecord& joint);
    void AddBodyObject(BodyRecord& body);
    void RemoveBodyObject(BodyRecord& body);
    void AddColliderObject(ColliderRecord& collider);
    void RemoveColliderObject(ColliderRecord& collider);
    void Refilter();
    // Puts back into Bullet's world, filtered afresh, the objects on layers with a hierarchy rule
    // whose root object is no longer the one they were filtered with.
    void RefilterMovedHierarchies();
    // The pair filter's copy of the hierarchy rules (Physics::LayerHierarchyOnlyMask).
    void ReadPairRules();
    // The body's record when it is in this world; null otherwise.
    BodyRecord* InWorld(const PhysicsBody& body) const;
    // Wakes the bodies that touch an object about to be moved, changed or taken away, so that
    // none stays asleep on something that is no longer there.
    void WakeTouching(const void* bulletObject);

    // Per-step pose exchange with the transforms.
    void SyncBody(BodyRecord& body);
    void SyncCollider(ColliderRecord& collider);
    void ApplyMoves();
    void WriteBack();
    void UpdateSolverIterations();
    // Puts the body on the list of dynamic bodies or takes it off.
    void SetDynamicSlot(BodyRecord& body, bool dynamic);
    // Room in Bullet's arrays and free lists for every body, collider and joint the world has a
    // record of, as if all of them were simulated at once: whatever enters Bullet's world later
    // (a ragdoll at a death) then allocates nothing.
    void ReserveCapacity();

    Runtime& m_Runtime;
    std::unique_ptr<Bullet> m_Bullet;
    ContactDispatch m_Contacts;
    std::vector<std::unique_ptr<BodyRecord>> m_Bodies; // registration order
    // The step's work lists, so that a step costs what moves, not what exists (a crowd's
    // ragdoll bones are thousands of bodies that are neither moved nor simulated). Each has
    // room for every record the world has made.
    std::vector<BodyRecord*> m_QueuedMoves;  // bodies with a move target, for ApplyMoves
    std::vector<BodyRecord*> m_MovedBodies;  // bodies the last ApplyMoves moved
    std::vector<BodyRecord*> m_DynamicBodies; // in no order (see BodyRecord::DynamicSlot)
    std::vector<BodyRecord*> m_WriteOrder;   // WriteBack's bodies of one step, parents first
    std::vector<std::unique_ptr<ColliderRecord>> m_Colliders; // registration order
    // The flush's work lists, so that a change costs what it touches, not what exists: colliders
    // to place again, standalone shapes to build again, bodies to rebuild (each in no order until
    // the flush sorts it into registration order, with room for every record the world has made).
    std::vector<ColliderRecord*> m_QueuedPlacements;
    std::vector<ColliderRecord*> m_QueuedShapes;
    std::vector<BodyRecord*> m_QueuedRebuilds;
    // Joints that may be out of date: marked ones, those built on a body whose frame moved, and
    // those without a constraint (they stay on it, and are tried again whenever joints are due).
    std::vector<JointRecord*> m_QueuedJoints;
    std::vector<std::unique_ptr<JointRecord>> m_Joints; // registration order
    // Records of components that left the world (see ForgetParked); each list has room for every
    // record the world has made, so that parking never allocates.
    std::vector<std::unique_ptr<BodyRecord>> m_ParkedBodies;
    std::vector<std::unique_ptr<ColliderRecord>> m_ParkedColliders;
    std::vector<std::unique_ptr<JointRecord>> m_ParkedJoints;
    Vector3 m_Gravity{0.0f, -9.81f, 0.0f};
    int m_SolverIterations = 10;
    // The largest SolverVelocityIterations of the bodies, worked out again only after a change.
    int m_BodySolverIterations = 0;
    bool m_SolverIterationsDirty = true;
    std::int64_t m_StepCount = 0;
    std::uint32_t m_LayerRevision = 0;
    std::uint64_t m_HierarchyRevision = 0;
    std::uint64_t m_NextSequence = 1;
    std::uint64_t m_NextColliderSequence = 1;
    std::uint64_t m_NextJointSequence = 1;
    // Transform::HierarchyRevision when every collider was last placed. An object moved to
    // another parent may have left its body or found one: then, at the next change of
    // attachments, every collider is placed again.
    std::uint64_t m_PlacedHierarchyRevision = 0;
    bool m_Dirty = false;
    bool m_AttachmentsDirty = false;
    bool m_JointsDirty = false;
    // New records were made: Bullet is given room for all of them (ReserveCapacity).
    bool m_CapacityDirty = false;
};

} // namespace engine
