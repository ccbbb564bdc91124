#pragma once

// The Bullet objects behind a PhysicsWorld (internal to engine/physics).

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/QueryTree.h"

#include <BulletCollision/CollisionDispatch/btHashedSimplePairCache.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <LinearMath/btPoolAllocator.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace engine {

namespace bullet {
// Whether Bullet's memory comes from the free lists of BulletMemory.cpp.
extern const bool MemoryPoolsInstalled;
// Puts blocks of `size` bytes on the free lists until at least `count` are free (nothing when
// Bullet keeps the C allocator, or for blocks larger than the largest class).
void KeepFreeBlocks(std::size_t size, std::size_t count);

// A rigid body whose list of bodies it does not collide with (those it is joined to) can be given
// room before its joints enter Bullet's world.
class RigidBody final : public btRigidBody {
public:
    using btRigidBody::btRigidBody;

    void ReserveJoinedBodies(int bodies) { m_objectsWithoutCollisionCheck.reserve(bodies); }
};

// Room for `count` elements in `array`, growing it by at least half when it grows at all.
template <typename T>
void Reserve(btAlignedObjectArray<T>& array, int count)
{
    if (array.capacity() < count) {
        array.reserve(std::max(count, array.capacity() + array.capacity() / 2));
    }
}

// Bullet's world and solver, with room made ahead in the arrays they fill while stepping, and
// the world with a test of rest of its own (PhysicsWorld.cpp).
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void updateActivationState(btScalar timeStep) override;

    void Reserve(int objects, int bodies, int constraints)
    {
        bullet::Reserve(m_collisionObjects, objects);
        bullet::Reserve(m_nonStaticRigidBodies, bodies);
        bullet::Reserve(m_constraints, constraints);
        bullet::Reserve(m_sortedConstraints, constraints);
        getSimulationIslandManager()->getUnionFind().reset(objects);
    }
};

// Bullet's configuration, with pools of one element. Bullet threads a free list through every
// element of its pools when it makes them: by default 4,096 contact manifolds and as many
// collision algorithms, 4.4 MB written before the first step (about 3 ms of every start, and more
// to give back at the end). Manifolds and algorithms come from the free lists of BulletMemory.cpp
// instead, which the world keeps stocked as it grows (PhysicsWorld::ReserveCapacity).
class CollisionConfiguration final : public btDefaultCollisionConfiguration {
public:
    CollisionConfiguration() : btDefaultCollisionConfiguration(SmallPools()) {}

private:
    static btDefaultCollisionConstructionInfo SmallPools()
    {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 1; // Bullet's pools cannot be empty
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1;
        return info;
    }
};

// Bullet's dispatcher, with room made ahead for its list of contact manifolds, and every collision
// algorithm in a block of one size (that of the largest algorithm the configuration makes), so
// that one free list serves them all.
class CollisionDispatcher final : public btCollisionDispatcher {
public:
    explicit CollisionDispatcher(btCollisionConfiguration* configuration)
        : btCollisionDispatcher(configuration),
          m_AlgorithmBlockSize(configuration->getCollisionAlgorithmPool()->getElementSize())
    {
    }

    void Reserve(int manifolds) { bullet::Reserve(m_manifoldsPtr, manifolds); }

    int AlgorithmBlockSize() const { return m_AlgorithmBlockSize; }

    void* allocateCollisionAlgorithm(int size) override
    {
        return btAlignedAlloc(static_cast<std::size_t>(std::max(size, m_AlgorithmBlockSize)), 16);
    }
    void freeCollisionAlgorithm(void* algorithm) override { btAlignedFree(algorithm); }

private:
    int m_AlgorithmBlockSize;
};

// Makes the pair cache's arrays and hash tables as large as `pairs` pairs need, by adding and
// removing that many pairs of stand-in proxies. Only for a cache that holds no pairs yet (the
// pairs stay in the order they are added; the cache ends as empty as it began).
void GrowEmptyPairCache(btOverlappingPairCache& cache, btDispatcher& dispatcher, int pairs);

// Bullet's broadphase, with the copy of its trees that queries walk; whatever changes a tree
// puts its copy out of date. A proxy's set is the fixed one (1) once it has settled there
// (`stage` STAGECOUNT); new proxies go into the dynamic one (0), and a fixed proxy that moves goes
// back to it. At each pass the dynamic set's tree is rebalanced, and the fixed set's takes the
// proxies that stopped moving and is rebalanced while it has some left to go over: either shows
// in its leaf count or its count of rebalancing passes (`m_opath`).
class Broadphase final : public btDbvtBroadphase {
public:
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override
    {
        Queries.Invalidate(DYNAMIC_SET);
        return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                             collisionFilterMask, dispatcher);
    }
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override
    {
        Queries.Invalidate(SetOf(proxy));
        btDbvtBroadphase::destroyProxy(proxy, dispatcher);
    }
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override
    {
        Queries.Invalidate(SetOf(proxy));
        Queries.Invalidate(DYNAMIC_SET);
        btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    }
    void calculateOverlappingPairs(btDispatcher* dispatcher) override
    {
        const btDbvt& fixed = m_sets[FIXED_SET];
        const btDbvtNode* root = fixed.m_root;
        const int leaves = fixed.m_leaves;
        const unsigned passes = fixed.m_opath;
        Queries.Invalidate(DYNAMIC_SET);
        btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
        if (fixed.m_root != root || fixed.m_leaves != leaves || fixed.m_opath != passes) {
            Queries.Invalidate(FIXED_SET);
        }
    }
    void resetPool(btDispatcher* dispatcher) override
    {
        Queries.Invalidate();
        btDbvtBroadphase::resetPool(dispatcher);
    }

    QueryTree Queries;

private:
    static int SetOf(const btBroadphaseProxy* proxy)
    {
        return static_cast<const btDbvtProxy*>(proxy)->stage == STAGECOUNT ? FIXED_SET : DYNAMIC_SET;
    }
};

// Bullet's convex pairs of a capsule and a box or a ball, made to skip the narrow phase while
// they have no contact points and a cheap bound shows their shapes too far apart for any
// (GapBound.cpp): among a dead body's bones and a pile of them most such pairs are only near
// each other. What they find is what Bullet's own pairs find.
class GapBoundedPairs final : public btCollisionAlgorithmCreateFunc {
public:
    // Takes over those pairs of shapes from Bullet's own convex pair in `dispatcher`.
    void Install(btCollisionConfiguration& configuration, btCollisionDispatcher& dispatcher);

    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;

private:
    btConvexPenetrationDepthSolver* m_PenetrationSolver = nullptr;
    int m_PerturbationIterations = 0;
    int m_PerturbationThreshold = 0;
};

class ConstraintSolver final : public btSequentialImpulseConstraintSolver {
public:
    // Room for `bodies` bodies, `rows` rows of joint constraints and `contacts` contact points.
    void Reserve(int bodies, int constraints, int rows, int contacts)
    {
        bullet::Reserve(m_tmpSolverBodyPool, bodies + 1);
        bullet::Reserve(m_tmpSolverNonContactConstraintPool, rows);
        bullet::Reserve(m_tmpConstraintSizesPool, constraints);
        bullet::Reserve(m_orderNonContactConstraintPool, rows);
        bullet::Reserve(m_tmpSolverContactConstraintPool, contacts);
        bullet::Reserve(m_tmpSolverContactFrictionConstraintPool, contacts); // one a point
        bullet::Reserve(m_orderTmpConstraintPool, contacts);
        bullet::Reserve(m_orderFrictionConstraintPool, contacts);
    }
};
} // namespace bullet

// Which pairs of collision objects Bullet examines at all: the layers must collide, and within one
// hierarchy only when their rule says so; parts of one body never meet, a trigger meets anything
// but a static object when it is static itself, and two solid objects meet only when one of them
// is a dynamic body (nothing else can push or be pushed).
//
// Each object's broadphase group is its layer's bit and its user index 3 the instance id of its
// root object (the world keeps both up to date).
struct PairFilter final : btOverlapFilterCallback {
    static bool IsStatic(const btCollisionObject& object) { return object.isStaticObject() && !object.isKinematicObject(); }
    static bool IsDynamic(const btCollisionObject& object) { return !object.isStaticOrKinematicObject(); }

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0 ||
            (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0) {
            return false;
        }
        const auto& a = *static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const auto& b = *static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        // The group is one layer's bit, and not 0 (it passed the masks).
        const auto group0 = static_cast<std::uint32_t>(proxy0->m_collisionFilterGroup);
        const auto group1 = static_cast<std::uint32_t>(proxy1->m_collisionFilterGroup);
        if ((WithinHierarchy[static_cast<std::size_t>(std::countr_zero(group0))] & group1) != 0 &&
            a.getUserIndex3() != b.getUserIndex3()) {
            return false;
        }
        if (a.getUserIndex2() != 0 && a.getUserIndex2() == b.getUserIndex2()) {
            return false;
        }
        if (!a.hasContactResponse() || !b.hasContactResponse()) {
            return !(IsStatic(a) && IsStatic(b));
        }
        return IsDynamic(a) || IsDynamic(b);
    }

    // Physics::LayerHierarchyOnlyMask of each layer, as of the world's last re-filter.
    std::array<std::uint32_t, SceneObject::LayerCount> WithinHierarchy{};
};

struct PhysicsWorld::Bullet {
    bullet::CollisionConfiguration Configuration;
    bullet::CollisionDispatcher Dispatcher{&Configuration};
    bullet::GapBoundedPairs GapBounded;
    bullet::Broadphase Broadphase;
    bullet::ConstraintSolver Solver;
    bullet::DynamicsWorld World{&Dispatcher, &Broadphase, &Solver, &Configuration};
    PairFilter Filter;
};

} // namespace engine
