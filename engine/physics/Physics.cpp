#include "engine/physics/Physics.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereSweep.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

using bullet::FromBullet;
using bullet::ToBullet;

namespace {

struct LayerSettings {
    // Row a, bit b: layers a and b collide.
    std::array<std::uint32_t, SceneObject::LayerCount> Collides;
    // Row a, bit b: layers a and b collide only within one hierarchy.
    std::array<std::uint32_t, SceneObject::LayerCount> WithinHierarchy{};
    std::uint32_t Revision = 1;
    bool QueriesHitTriggers = true;
};

LayerSettings& Settings()
{
    static LayerSettings settings = [] {
        LayerSettings initial;
        initial.Collides.fill(Physics::AllLayers);
        return initial;
    }();
    return settings;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < SceneObject::LayerCount; }

// The per-collider rule of every query: its object's layer is in the mask, and a trigger only
// when triggers are asked for. Objects of the ignored body (0: none) are never looked at.
struct QueryFilter {
    std::uint32_t LayerMask;
    bool HitTriggers;
    std::int32_t IgnoredBody;

    bool Accepts(const Collider& collider) const
    {
        const int layer = collider.GetSceneObject().Layer();
        return (LayerMask >> layer & 1u) != 0 && (HitTriggers || !collider.IsTrigger());
    }

    // The same rule by layers, for whole subtrees of the broadphase.
    bullet::QueryLayers Layers() const { return {LayerMask, HitTriggers ? LayerMask : 0u}; }
};

QueryFilter MakeFilter(std::uint32_t layerMask, QueryTriggerInteraction triggers, const PhysicsBody* ignoredBody)
{
    const bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? Physics::QueriesHitTriggers()
                                                                            : triggers == QueryTriggerInteraction::Collide;
    return {layerMask, hitTriggers, ignoredBody != nullptr ? ignoredBody->InstanceId() : 0};
}

// Whether a collision object found by the broadphase is worth the narrow phase: a standalone
// collider or a body's lone shape the filter accepts, a compound body with at least one child it
// accepts. Bullet calls this before it tests any shape, so a rejected object costs a few loads
// instead of a sweep (which, from inside a shape, runs Bullet's penetration solver). A compound's
// children are judged again one by one when they are hit.
bool MayAccept(const QueryFilter& filter, const btBroadphaseProxy* proxy)
{
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Both a body and its triggers carry the body's id.
    if (filter.IgnoredBody != 0 && object->getUserIndex2() == filter.IgnoredBody) {
        return false;
    }
    const btCollisionShape* shape = object->getCollisionShape();
    if (object->getUserIndex() == bullet::BodyObjectKind && shape != nullptr && shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            const Collider* child = bullet::ColliderOf(object, i);
            if (child != nullptr && filter.Accepts(*child)) {
                return true;
            }
        }
        return false;
    }
    const Collider* collider = bullet::ColliderOf(object, -1);
    return collider != nullptr && filter.Accepts(*collider);
}

int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) { return info != nullptr ? info->m_triangleIndex : -1; }

struct ClosestRay final : btCollisionWorld::RayResultCallback {
    explicit ClosestRay(const QueryFilter& filter) : Filter(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return MayAccept(Filter, proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        Collider* collider = bullet::ColliderOf(result.m_collisionObject, ChildIndex(result.m_localShapeInfo));
        if (collider == nullptr || !Filter.Accepts(*collider)) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        Hit = collider;
        Normal = normalInWorldSpace ? result.m_hitNormalLocal
                                    : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        return result.m_hitFraction;
    }

    QueryFilter Filter;
    Collider* Hit = nullptr;
    btVector3 Normal{0.0f, 0.0f, 0.0f};
};

// A ray through the broadphase as btCollisionWorld::rayTest sends it (the same direction, signs
// and length for the walk, the same exact test of each object it meets).
struct RayWalk final : btBroadphaseRayCallback {
    RayWalk(const btVector3& from, const btVector3& to, ClosestRay& result) : Result(result)
    {
        From.setIdentity();
        From.setOrigin(from);
        To.setIdentity();
        To.setOrigin(to);
        btVector3 direction = to - from;
        direction.normalize();
        for (int axis = 0; axis < 3; ++axis) {
            m_rayDirectionInverse[axis] =
                direction[axis] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / direction[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0.0f;
        }
        m_lambda_max = direction.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        if (Result.m_closestHitFraction == 0.0f) {
            return false;
        }
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (Result.needsCollision(object->getBroadphaseHandle())) {
            btCollisionWorld::rayTestSingle(From, To, object, object->getCollisionShape(), object->getWorldTransform(),
                                            Result);
        }
        return true;
    }

    btTransform From;
    btTransform To;
    ClosestRay& Result;
};

struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
    explicit ClosestSweep(const QueryFilter& filter) : Filter(filter) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return MayAccept(Filter, proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        Collider* collider =
            bullet::ColliderOf(result.m_hitCollisionObject, ChildIndex(result.m_localShapeInfo));
        // A hit at the very start is a collider the sphere began inside of (or touching): casts
        // do not report those.
        if (collider == nullptr || !Filter.Accepts(*collider) || result.m_hitFraction <= 0.0f ||
            result.m_hitFraction >= m_closestHitFraction) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        Hit = collider;
        Point = result.m_hitPointLocal; // world space for sweeps, despite the name
        Normal = normalInWorldSpace
                     ? result.m_hitNormalLocal
                     : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        return result.m_hitFraction;
    }

    QueryFilter Filter;
    Collider* Hit = nullptr;
    btVector3 Point{0.0f, 0.0f, 0.0f};
    btVector3 Normal{0.0f, 0.0f, 0.0f};
};

// A sphere swept through the broadphase as Bullet's own sweep goes (the same cells, in the same
// order, with the same filter), but against spheres, capsules and boxes in closed form; any other
// shape is left to Bullet's sweep.
struct SphereSweep final : btBroadphaseRayCallback {
    SphereSweep(const btSphereShape& sphere, const btTransform& from, const btTransform& to, ClosestSweep& result)
        : Sphere(sphere), From(from), To(to), Result(result)
    {
        const btVector3 path = to.getOrigin() - from.getOrigin();
        const btVector3 unit = path.fuzzyZero() ? btVector3(0.0f, 0.0f, 0.0f) : path.normalized();
        for (int axis = 0; axis < 3; ++axis) {
            m_rayDirectionInverse[axis] = unit[axis] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / unit[axis];
            m_signs[axis] = m_rayDirectionInverse[axis] < 0.0f;
        }
        m_lambda_max = unit.dot(path);
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        if (Result.m_closestHitFraction == 0.0f) {
            return false;
        }
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!Result.needsCollision(object->getBroadphaseHandle())) {
            return true;
        }
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (!shape->isCompound()) {
            if (!Consider(*object, *shape, pose, nullptr)) {
                btCollisionWorld::objectQuerySingle(&Sphere, From, To, object, shape, pose, Result, 0.0f);
            }
            return true;
        }
        const auto& compound = static_cast<const btCompoundShape&>(*shape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            btCollisionWorld::LocalShapeInfo part{-1, i};
            if (!Consider(*object, *compound.getChildShape(i), pose * compound.getChildTransform(i), &part)) {
                // A child of another kind: Bullet sweeps the whole body (a child met twice keeps
                // the nearer of its hits).
                btCollisionWorld::objectQuerySingle(&Sphere, From, To, object, shape, pose, Result, 0.0f);
                return true;
            }
        }
        return true;
    }

    // False for a shape not swept here.
    bool Consider(const btCollisionObject& object, const btCollisionShape& shape, const btTransform& pose,
                  btCollisionWorld::LocalShapeInfo* part)
    {
        spheresweep::Contact contact;
        switch (spheresweep::Sweep(From.getOrigin(), To.getOrigin(), Sphere.getRadius(), shape, pose, contact)) {
        case spheresweep::Answer::Unsupported:
            return false;
        case spheresweep::Answer::Miss:
            return true;
        case spheresweep::Answer::Hit:
            break;
        }
        if (contact.Fraction < Result.m_closestHitFraction) {
            btCollisionWorld::LocalConvexResult hit(&object, part, contact.Normal, contact.Point, contact.Fraction);
            Result.addSingleResult(hit, true);
        }
        return true;
    }

    const btSphereShape& Sphere;
    btTransform From;
    btTransform To;
    ClosestSweep& Result;
};

// Whether two convex shapes overlap or touch. GJK measures the distance between their cores;
// the margins (a sphere's whole radius, a box's rounding) lie around them.
bool ConvexOverlap(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b, const btTransform& poseB)
{
    btGjkEpaSolver2::sResults results;
    btVector3 guess = poseB.getOrigin() - poseA.getOrigin();
    if (guess.fuzzyZero()) {
        guess.setValue(1.0f, 0.0f, 0.0f);
    }
    if (btGjkEpaSolver2::Distance(&a, poseA, &b, poseB, guess, results)) {
        return results.distance <= a.getMargin() + b.getMargin();
    }
    return true; // the cores intersect (or touch so closely that GJK gives up)
}

// Tests the query shape against the triangles of a mesh near it, in the mesh's own frame.
struct TriangleOverlap final : btTriangleCallback {
    TriangleOverlap(const btConvexShape& query, const btTransform& queryInMesh) : Query(query), Pose(queryInMesh) {}

    void processTriangle(btVector3* triangle, int /*partId*/, int /*triangleIndex*/) override
    {
        if (Found) {
            return;
        }
        btTriangleShape shape(triangle[0], triangle[1], triangle[2]);
        shape.setMargin(0.0f);
        Found = ConvexOverlap(Query, Pose, shape, btTransform::getIdentity());
    }

    const btConvexShape& Query;
    btTransform Pose;
    bool Found = false;
};

bool ShapeOverlap(const btConvexShape& query, const btTransform& queryPose, const btCollisionShape& shape,
                  const btTransform& shapePose)
{
    if (shape.isConvex()) {
        return ConvexOverlap(query, queryPose, static_cast<const btConvexShape&>(shape), shapePose);
    }
    if (shape.isConcave()) {
        const btTransform queryInMesh = shapePose.inverse() * queryPose;
        btVector3 min;
        btVector3 max;
        query.getAabb(queryInMesh, min, max);
        TriangleOverlap test(query, queryInMesh);
        static_cast<const btConcaveShape&>(shape).processAllTriangles(&test, min, max);
        return test.Found;
    }
    return false;
}

// Gathers the colliders that overlap the query shape, in the broadphase's order, until the
// caller's array is full. Everything lives on the stack: nothing is allocated.
struct OverlapGather final : btBroadphaseAabbCallback {
    OverlapGather(const btConvexShape& query, const btTransform& pose, const btVector3& min, const btVector3& max,
                  const QueryFilter& filter, std::span<Collider*> results)
        : Query(query), Pose(pose), Min(min), Max(max), Filter(filter), Results(results)
    {
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        if (!MayAccept(Filter, proxy)) {
            return true;
        }
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!object->getCollisionShape()->isCompound()) {
            Consider(bullet::ColliderOf(object, -1), *object->getCollisionShape(), object->getWorldTransform());
        } else if (object->getUserIndex() == bullet::BodyObjectKind) {
            const auto& compound = static_cast<const btCompoundShape&>(*object->getCollisionShape());
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                const btTransform childPose = object->getWorldTransform() * compound.getChildTransform(i);
                btVector3 childMin;
                btVector3 childMax;
                compound.getChildShape(i)->getAabb(childPose, childMin, childMax);
                if (TestAabbAgainstAabb2(childMin, childMax, Min, Max)) {
                    Consider(bullet::ColliderOf(object, i), *compound.getChildShape(i), childPose);
                }
            }
        }
        return true;
    }

    void Consider(Collider* collider, const btCollisionShape& shape, const btTransform& shapePose)
    {
        if (Count == Results.size() || collider == nullptr || !Filter.Accepts(*collider)) {
            return;
        }
        if (ShapeOverlap(Query, Pose, shape, shapePose)) {
            Results[Count++] = collider;
        }
    }

    const btConvexShape& Query;
    btTransform Pose;
    btVector3 Min;
    btVector3 Max;
    QueryFilter Filter;
    std::span<Collider*> Results;
    std::size_t Count = 0;
};

// The world queries run against, with its pending changes applied; null (and an error) if none.
PhysicsWorld* QueryWorld(const char* query)
{
    PhysicsWorld* world = PhysicsWorld::Current();
    if (world == nullptr) {
        Log::Error("Physics.{}: no PhysicsWorld is running", query);
        return nullptr;
    }
    world->FlushChanges();
    return world;
}

// A usable direction and length, or false for a query that cannot hit anything.
bool PrepareCast(const Vector3& origin, const Vector3& direction, float maxDistance, Vector3& unit, float& length)
{
    const float magnitude = direction.Magnitude();
    if (!origin.IsFinite() || !direction.IsFinite() || !(magnitude > 0.0f) || !(maxDistance > 0.0f)) {
        return false;
    }
    unit = direction / magnitude;
    length = std::min(maxDistance, Physics::MaxQueryDistance);
    return true;
}

void FillHit(RaycastHit& hit, Collider& collider, const Vector3& point, const btVector3& normal, float distance)
{
    hit.Point = point;
    hit.Normal = FromBullet(normal).Normalized();
    hit.Distance = distance;
    hit.Collider = &collider;
    hit.SceneObject = &collider.GetSceneObject();
    hit.Body = collider.AttachedBody();
}

void ResetSettingsHook() { Physics::ResetSettings(); }

} // namespace

CHASE_STARTUP_HOOK(ResetSettingsHook);

// --- Collision rules ----------------------------------------------------------------------------

namespace {

// Sets or clears the symmetric entry of layers a and b in `matrix`; false when it already held.
bool SetPairBit(std::array<std::uint32_t, SceneObject::LayerCount>& matrix, int layer1, int layer2, bool set)
{
    std::uint32_t& row1 = matrix[static_cast<std::size_t>(layer1)];
    std::uint32_t& row2 = matrix[static_cast<std::size_t>(layer2)];
    const std::uint32_t bit1 = 1u << layer1;
    const std::uint32_t bit2 = 1u << layer2;
    const std::uint32_t new1 = set ? row1 | bit2 : row1 & ~bit2;
    const std::uint32_t new2 = set ? row2 | bit1 : row2 & ~bit1;
    if (new1 == row1 && new2 == row2) {
        return false;
    }
    row1 = new1;
    row2 = new2;
    return true;
}

} // namespace

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        Log::Error("Physics.IgnoreLayerCollision: layers {} and {} must both be 0 to {}", layer1, layer2,
                   SceneObject::LayerCount - 1);
        return;
    }
    LayerSettings& settings = Settings();
    // A new revision makes the world re-filter every body, so restating a rule that already holds
    // (every character skin does, at each spawn) must not count as a change.
    if (SetPairBit(settings.Collides, layer1, layer2, !ignore)) {
        ++settings.Revision;
    }
}

void Physics::IgnoreLayerCollisionBetweenHierarchies(int layer1, int layer2, bool ignore)
{
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        Log::Error("Physics.IgnoreLayerCollisionBetweenHierarchies: layers {} and {} must both be 0 to {}", layer1,
                   layer2, SceneObject::LayerCount - 1);
        return;
    }
    LayerSettings& settings = Settings();
    if (SetPairBit(settings.WithinHierarchy, layer1, layer2, ignore)) {
        ++settings.Revision;
    }
}

bool Physics::GetIgnoreLayerCollisionBetweenHierarchies(int layer1, int layer2)
{
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        Log::Error("Physics.GetIgnoreLayerCollisionBetweenHierarchies: layers {} and {} must both be 0 to {}",
                   layer1, layer2, SceneObject::LayerCount - 1);
        return false;
    }
    return (Settings().WithinHierarchy[static_cast<std::size_t>(layer1)] >> layer2 & 1u) != 0;
}

std::uint32_t Physics::LayerHierarchyOnlyMask(int layer)
{
    return ValidLayer(layer) ? Settings().WithinHierarchy[static_cast<std::size_t>(layer)] : 0u;
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2)
{
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        Log::Error("Physics.GetIgnoreLayerCollision: layers {} and {} must both be 0 to {}", layer1, layer2,
                   SceneObject::LayerCount - 1);
        return false;
    }
    return (Settings().Collides[static_cast<std::size_t>(layer1)] >> layer2 & 1u) == 0;
}

std::uint32_t Physics::LayerCollisionMask(int layer)
{
    return ValidLayer(layer) ? Settings().Collides[static_cast<std::size_t>(layer)] : 0u;
}

std::uint32_t Physics::LayerCollisionRevision() { return Settings().Revision; }

bool Physics::QueriesHitTriggers() { return Settings().QueriesHitTriggers; }

void Physics::SetQueriesHitTriggers(bool hit) { Settings().QueriesHitTriggers = hit; }

void Physics::ResetSettings()
{
    LayerSettings& settings = Settings();
    settings.Collides.fill(AllLayers);
    settings.WithinHierarchy.fill(0u);
    settings.QueriesHitTriggers = true;
    ++settings.Revision;
}

void Physics::SyncTransforms()
{
    if (PhysicsWorld* world = QueryWorld("SyncTransforms")) {
        world->SyncTransforms();
        world->FlushChanges();
    }
}

// --- Queries ------------------------------------------------------------------------------------

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask, QueryTriggerInteraction triggers, const PhysicsBody* ignoredBody)
{
    PhysicsWorld* world = QueryWorld("Raycast");
    Vector3 unit;
    float length = 0.0f;
    if (world == nullptr || !PrepareCast(origin, direction, maxDistance, unit, length)) {
        return false;
    }
    const btVector3 from = ToBullet(origin);
    const btVector3 to = ToBullet(origin + unit * length);
    ClosestRay ray(MakeFilter(layerMask, triggers, ignoredBody));
    RayWalk walk(from, to, ray);
    bullet::Broadphase& broadphase = world->Objects().Broadphase;
    broadphase.Queries.RayTest(broadphase, from, walk, btVector3(0.0f, 0.0f, 0.0f), btVector3(0.0f, 0.0f, 0.0f),
                               ray.Filter.Layers());
    if (ray.Hit == nullptr) {
        return false;
    }
    const float distance = ray.m_closestHitFraction * length;
    FillHit(hit, *ray.Hit, origin + unit * distance, ray.Normal, distance);
    return true;
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers,
                         const PhysicsBody* ignoredBody)
{
    if (!(radius > 0.0f) || !std::isfinite(radius)) {
        Log::Error("Physics.SphereCast: {} is not a radius (more than 0 m)", radius);
        return false;
    }
    PhysicsWorld* world = QueryWorld("SphereCast");
    Vector3 unit;
    float length = 0.0f;
    if (world == nullptr || !PrepareCast(origin, direction, maxDistance, unit, length)) {
        return false;
    }
    const btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBullet(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBullet(origin + unit * length));
    ClosestSweep sweep(MakeFilter(layerMask, triggers, ignoredBody));
    btVector3 min;
    btVector3 max;
    sphere.getAabb(btTransform::getIdentity(), min, max);
    SphereSweep cast(sphere, from, to, sweep);
    bullet::Broadphase& broadphase = world->Objects().Broadphase;
    broadphase.Queries.RayTest(broadphase, from.getOrigin(), cast, min, max, sweep.Filter.Layers());
    if (sweep.Hit == nullptr) {
        return false;
    }
    FillHit(hit, *sweep.Hit, FromBullet(sweep.Point), sweep.Normal, sweep.m_closestHitFraction * length);
    return true;
}

namespace {

int Overlap(bullet::Broadphase& broadphase, const btConvexShape& query, const btTransform& pose,
            std::span<Collider*> results, const QueryFilter& filter)
{
    btVector3 min;
    btVector3 max;
    query.getAabb(pose, min, max);
    OverlapGather gather(query, pose, min, max, filter, results);
    broadphase.Queries.AabbTest(broadphase, min, max, gather, filter.Layers());
    return static_cast<int>(gather.Count);
}

} // namespace

int Physics::OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results, std::uint32_t layerMask,
                           QueryTriggerInteraction triggers, const PhysicsBody* ignoredBody)
{
    if (!(radius >= 0.0f) || !std::isfinite(radius) || !center.IsFinite()) {
        Log::Error("Physics.OverlapSphere: centre {} and radius {} do not make a sphere", center, radius);
        return 0;
    }
    PhysicsWorld* world = QueryWorld("OverlapSphere");
    if (world == nullptr || results.empty()) {
        return 0;
    }
    const btSphereShape sphere(radius);
    const btTransform pose(btQuaternion::getIdentity(), ToBullet(center));
    return Overlap(world->Objects().Broadphase, sphere, pose, results, MakeFilter(layerMask, triggers, ignoredBody));
}

int Physics::OverlapCapsule(const Vector3& point0, const Vector3& point1, float radius, std::span<Collider*> results,
                            std::uint32_t layerMask, QueryTriggerInteraction triggers, const PhysicsBody* ignoredBody)
{
    if (!(radius >= 0.0f) || !std::isfinite(radius) || !point0.IsFinite() || !point1.IsFinite()) {
        Log::Error("Physics.OverlapCapsule: {} to {} with radius {} do not make a capsule", point0, point1, radius);
        return 0;
    }
    PhysicsWorld* world = QueryWorld("OverlapCapsule");
    if (world == nullptr || results.empty()) {
        return 0;
    }
    // Bullet's capsule lies along its y axis: turn y onto the segment.
    const Vector3 axis = point1 - point0;
    const float length = axis.Magnitude();
    const btCapsuleShape capsule(radius, length);
    const Quaternion turn = length > 0.0f ? Quaternion::FromToRotation(Vector3::Up(), axis) : Quaternion::Identity();
    const btTransform pose(ToBullet(turn), ToBullet((point0 + point1) * 0.5f));
    return Overlap(world->Objects().Broadphase, capsule, pose, results, MakeFilter(layerMask, triggers, ignoredBody));
}

} // namespace engine
