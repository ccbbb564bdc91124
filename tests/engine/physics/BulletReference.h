#pragma once

// What Bullet itself answers for two convex shapes, for the tests that hold our closed forms and
// bounds against it, and the random poses those tests ask about.

#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <random>

namespace chase::testing {

struct BulletContact {
    btVector3 Normal{0.0f, 0.0f, 0.0f}; // from b towards a
    btVector3 PointOnB{0.0f, 0.0f, 0.0f};
    btScalar Distance = BT_LARGE_FLOAT; // margins included, negative by the depth when they overlap
};

// Bullet's convex pair on the two shapes: GJK, and EPA when the cores overlap.
inline BulletContact BulletClosestPoints(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b,
                                         const btTransform& poseB)
{
    struct Closest final : btDiscreteCollisionDetectorInterface::Result {
        void setShapeIdentifiersA(int /*partId*/, int /*index*/) override {}
        void setShapeIdentifiersB(int /*partId*/, int /*index*/) override {}
        void addContactPoint(const btVector3& normal, const btVector3& point, btScalar depth) override
        {
            if (depth < Found.Distance) {
                Found = {normal, point, depth};
            }
        }
        BulletContact Found;
    } closest;
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    btGjkPairDetector detector(&a, &b, &simplex, &penetration);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = poseA;
    input.m_transformB = poseB;
    detector.getClosestPoints(input, closest, nullptr);
    return closest.Found;
}

// A pose anywhere in a cube of half-size `spread` about the origin, turned any way.
inline btTransform RandomPose(std::mt19937& random, float spread)
{
    std::uniform_real_distribution<float> place(-spread, spread);
    std::uniform_real_distribution<float> turn(-3.14159f, 3.14159f);
    btQuaternion rotation;
    rotation.setEulerZYX(turn(random), turn(random), turn(random));
    return btTransform(rotation, btVector3(place(random), place(random), place(random)));
}

} // namespace chase::testing
