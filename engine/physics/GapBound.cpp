#include "engine/physics/BulletWorld.h"
#include "engine/physics/CapsuleBox.h"
#include "engine/physics/GapBound.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>

namespace engine::bullet {

namespace {

// Room for the float error of the bound itself (m).
constexpr btScalar BoundSlack = 1e-3f;

// A capsule seen as two balls that cover it: each half of its segment in a ball of half the
// segment's length plus the capsule's radius.
struct CoveringBalls {
    btVector3 Centers[2];
    btScalar Radius = 0.0f;
};

CoveringBalls Cover(const btCapsuleShape& capsule, const btTransform& pose)
{
    const btScalar quarter = capsule.getHalfHeight() * 0.5f;
    const btVector3 along = pose.getBasis().getColumn(capsule.getUpAxis()) * quarter;
    return {{pose.getOrigin() + along, pose.getOrigin() - along}, quarter + capsule.getRadius()};
}

// Distance from a point to a box (zero inside), the box as wide as its half extents with margin:
// Bullet's box, whose edges are rounded by its margin, lies within it.
btScalar DistanceToBox(const btBoxShape& box, const btTransform& pose, const btVector3& point)
{
    const btVector3 local = pose.invXform(point);
    const btVector3& half = box.getHalfExtentsWithMargin();
    const btVector3 outside(std::max(btFabs(local.x()) - half.x(), btScalar(0.0f)),
                            std::max(btFabs(local.y()) - half.y(), btScalar(0.0f)),
                            std::max(btFabs(local.z()) - half.z(), btScalar(0.0f)));
    return outside.length();
}

btScalar GapLowerBound(const btCollisionObjectWrapper& a, const btCollisionObjectWrapper& b)
{
    if (a.getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        return CapsuleGapLowerBound(*static_cast<const btCapsuleShape*>(a.getCollisionShape()), a.getWorldTransform(),
                                    *b.getCollisionShape(), b.getWorldTransform());
    }
    return CapsuleGapLowerBound(*static_cast<const btCapsuleShape*>(b.getCollisionShape()), b.getWorldTransform(),
                                *a.getCollisionShape(), a.getWorldTransform());
}

// Bullet's convex pair, passed over while it has no contact points and its shapes are certainly
// further apart than a point is kept at: Bullet would measure the gap, find it too wide and add
// nothing. Its manifold is made on its first pass, as Bullet makes it, so that the manifolds keep
// their order.
class GapBoundedAlgorithm final : public btConvexConvexAlgorithm {
public:
    using btConvexConvexAlgorithm::btConvexConvexAlgorithm;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override
    {
        const btPersistentManifold* manifold = getManifold();
        if (manifold != nullptr && manifold->getNumContacts() == 0) {
            const btScalar kept = manifold->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
            if (GapLowerBound(*body0, *body1) > kept + BoundSlack) {
                return;
            }
        }
        btConvexConvexAlgorithm::processCollision(body0, body1, info, result);
    }
};

// A capsule and a box: the gap bound, then the closed form of CapsuleBox.cpp in place of Bullet's
// GJK and EPA, its one point a pass added to the pair's manifold as Bullet's convex pair adds the
// point GJK finds (the manifold keeps up to four over the passes).
class CapsuleBoxAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    CapsuleBoxAlgorithm(btPersistentManifold* manifold, const btCollisionAlgorithmConstructionInfo& info,
                        const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1)
        : btActivatingCollisionAlgorithm(info, body0, body1), m_Manifold(manifold)
    {
    }

    ~CapsuleBoxAlgorithm() override
    {
        if (m_OwnsManifold && m_Manifold != nullptr) {
            m_dispatcher->releaseManifold(m_Manifold);
        }
    }

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& /*info*/, btManifoldResult* result) override
    {
        if (m_Manifold == nullptr) {
            m_Manifold = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
            m_OwnsManifold = true;
        }
        const btScalar kept = m_Manifold->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
        if (m_Manifold->getNumContacts() == 0 && GapLowerBound(*body0, *body1) > kept + BoundSlack) {
            return;
        }
        result->setPersistentManifold(m_Manifold);
        const bool capsuleFirst = body0->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE;
        const btCollisionObjectWrapper& capsule = capsuleFirst ? *body0 : *body1;
        const btCollisionObjectWrapper& box = capsuleFirst ? *body1 : *body0;
        const CapsuleBoxContact contact =
            ClosestCapsuleBox(*static_cast<const btCapsuleShape*>(capsule.getCollisionShape()), capsule.getWorldTransform(),
                              *static_cast<const btBoxShape*>(box.getCollisionShape()), box.getWorldTransform());
        if (contact.Distance < kept) {
            // The normal points at the first body, from a point on the second.
            if (capsuleFirst) {
                result->addContactPoint(contact.Normal, contact.PointOnBox, contact.Distance);
            } else {
                result->addContactPoint(-contact.Normal, contact.PointOnBox + contact.Normal * contact.Distance,
                                        contact.Distance);
            }
        }
        if (m_OwnsManifold) {
            result->refreshContactPoints();
        }
    }

    // Bodies here have no continuous collision detection.
    btScalar calculateTimeOfImpact(btCollisionObject* /*body0*/, btCollisionObject* /*body1*/,
                                   const btDispatcherInfo& /*info*/, btManifoldResult* /*result*/) override
    {
        return 1.0f;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override
    {
        if (m_Manifold != nullptr && m_OwnsManifold) {
            manifolds.push_back(m_Manifold);
        }
    }

private:
    btPersistentManifold* m_Manifold = nullptr;
    bool m_OwnsManifold = false;
};

} // namespace

btScalar CapsuleGapLowerBound(const btCapsuleShape& capsule, const btTransform& capsulePose, const btCollisionShape& other,
                              const btTransform& otherPose)
{
    const CoveringBalls balls = Cover(capsule, capsulePose);
    btScalar nearest = BT_LARGE_FLOAT;
    switch (other.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
        for (const btVector3& center : balls.Centers) {
            nearest = std::min(nearest, DistanceToBox(static_cast<const btBoxShape&>(other), otherPose, center));
        }
        return nearest - balls.Radius;
    case SPHERE_SHAPE_PROXYTYPE:
        for (const btVector3& center : balls.Centers) {
            nearest = std::min(nearest, (center - otherPose.getOrigin()).length());
        }
        return nearest - balls.Radius - static_cast<const btSphereShape&>(other).getRadius();
    default:
        return -BT_LARGE_FLOAT;
    }
}

btCollisionAlgorithm* GapBoundedPairs::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                               const btCollisionObjectWrapper* body0,
                                                               const btCollisionObjectWrapper* body1)
{
    static_assert(sizeof(GapBoundedAlgorithm) == sizeof(btConvexConvexAlgorithm) &&
                      sizeof(CapsuleBoxAlgorithm) <= sizeof(btConvexConvexAlgorithm),
                  "the dispatcher's pool holds blocks of Bullet's own algorithms");
    const bool sphere = body0->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE ||
                        body1->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    if (!sphere) {
        void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
        return new (memory) CapsuleBoxAlgorithm(info.m_manifold, info, body0, body1);
    }
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(GapBoundedAlgorithm));
    return new (memory) GapBoundedAlgorithm(info.m_manifold, info, body0, body1, m_PenetrationSolver,
                                            m_PerturbationIterations, m_PerturbationThreshold);
}

void GapBoundedPairs::Install(btCollisionConfiguration& configuration, btCollisionDispatcher& dispatcher)
{
    // Bullet's own convex pair (as two hulls meet) settles the penetration solver and the
    // perturbation settings; a pair Bullet gives an algorithm of its own keeps it.
    btCollisionAlgorithmCreateFunc* bullets =
        configuration.getCollisionAlgorithmCreateFunc(CONVEX_HULL_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE);
    auto* convex = static_cast<btConvexConvexAlgorithm::CreateFunc*>(bullets);
    m_PenetrationSolver = convex->m_pdSolver;
    m_PerturbationIterations = convex->m_numPerturbationIterations;
    m_PerturbationThreshold = convex->m_minimumPointsPerturbationThreshold;
    const int pairs[][2] = {{CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE},
                            {BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE},
                            {CAPSULE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE},
                            {SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE}};
    for (const auto& pair : pairs) {
        if (configuration.getCollisionAlgorithmCreateFunc(pair[0], pair[1]) == bullets) {
            dispatcher.registerCollisionCreateFunc(pair[0], pair[1], this);
        }
    }
}

} // namespace engine::bullet
