#include "engine/physics/SphereSweep.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

using engine::spheresweep::Answer;
using engine::spheresweep::Contact;

// Bullet's own sweep of a sphere against one shape: fraction, point and normal when it reports a
// hit past the start (a hit at the very start is none, as the queries treat it).
bool BulletSweep(const btVector3& from, const btVector3& to, btScalar radius, btCollisionShape& shape,
                 const btTransform& pose, Contact& contact)
{
    struct Closest final : btCollisionWorld::ConvexResultCallback {
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool /*normalInWorldSpace*/) override
        {
            if (result.m_hitFraction > 0.0f && result.m_hitFraction < m_closestHitFraction) {
                m_closestHitFraction = result.m_hitFraction;
                Point = result.m_hitPointLocal;
                Normal = result.m_hitNormalLocal;
                Hit = true;
            }
            return m_closestHitFraction;
        }
        btVector3 Point;
        btVector3 Normal;
        bool Hit = false;
    } closest;
    btCollisionObject object;
    object.setCollisionShape(&shape);
    object.setWorldTransform(pose);
    const btSphereShape sphere(radius);
    btCollisionWorld::objectQuerySingle(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), &object, &shape, pose, closest,
                                        0.0f);
    contact = {closest.m_closestHitFraction, closest.Point, closest.Normal.normalized()};
    return closest.Hit;
}

// Distance from a point to the surface of the shape grown by `radius` (negative inside), measured
// with Bullet's distance query against a sphere there.
btScalar GrownDistance(const btVector3& point, btScalar radius, const btConvexShape& shape, const btTransform& pose)
{
    btGjkEpaSolver2::sResults results;
    const btSphereShape sphere(radius);
    const btTransform at(btQuaternion::getIdentity(), point);
    if (btGjkEpaSolver2::Distance(&sphere, at, &shape, pose, pose.getOrigin() - point, results)) {
        return results.distance - sphere.getMargin() - shape.getMargin();
    }
    btGjkEpaSolver2::Penetration(&sphere, at, &shape, pose, pose.getOrigin() - point, results);
    return results.distance - sphere.getMargin() - shape.getMargin();
}

TEST(SphereSweepTest, AgreesWithBulletsSweepOnSpheresCapsulesAndBoxes)
{
    struct Case {
        const char* Name;
        std::unique_ptr<btConvexShape> Shape;
        // How far Bullet's point may stray from the face it ends above: its distance query
        // loses precision along faces much larger than the sphere.
        btScalar PointTolerance = 2e-3f;
    };
    auto box = std::make_unique<btBoxShape>(btVector3(2.0f, 0.5f, 1.0f));
    box->setMargin(0.04f);
    Case cases[] = {
        {"sphere", std::make_unique<btSphereShape>(0.6f), 2e-3f},
        {"capsule along y", std::make_unique<btCapsuleShape>(0.4f, 1.0f), 2e-3f},
        {"capsule along x", std::make_unique<btCapsuleShapeX>(0.3f, 0.8f), 2e-3f},
        {"capsule along z", std::make_unique<btCapsuleShapeZ>(0.2f, 1.5f), 2e-3f},
        {"box", std::move(box), 2e-3f},
        {"flat box", std::make_unique<btBoxShape>(btVector3(20.0f, 0.5f, 20.0f)), 0.04f},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto vector = [&](float scale) { return btVector3(unit(random), unit(random), unit(random)) * scale; };
    for (Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int hits = 0;
        for (int i = 0; i < 2000; ++i) {
            btQuaternion turn(vector(1.0f), unit(random) * 3.0f);
            if (i % 4 == 0) {
                turn = btQuaternion::getIdentity();
            }
            const btTransform pose(turn, vector(1.0f));
            const btScalar radius = 0.1f + 0.4f * (unit(random) + 1.0f);
            const btVector3 from = vector(4.0f);
            // Half the sweeps aim at the shape, so that hits are common.
            const btVector3 to = i % 2 == 0 ? from + vector(6.0f) : pose.getOrigin() + vector(1.0f) + (pose.getOrigin() - from);
            const btScalar start = GrownDistance(from, radius, *c.Shape, pose);
            Contact exact;
            const Answer answer = engine::spheresweep::Sweep(from, to, radius, *c.Shape, pose, exact);
            ASSERT_NE(answer, Answer::Unsupported);
            Contact bullet;
            const bool bulletHit = BulletSweep(from, to, radius, *c.Shape, pose, bullet);
            if (start <= engine::spheresweep::TouchDistance + 1e-4f) {
                // Touching or inside from the start: neither reports it.
                EXPECT_EQ(answer, Answer::Miss) << "start " << start;
                continue;
            }
            if (answer != Answer::Hit) {
                // A miss by Bullet too, unless the path only grazes the shape within its tolerance.
                if (bulletHit) {
                    const btVector3 center = from.lerp(to, bullet.Fraction);
                    EXPECT_LE(GrownDistance(center, radius, *c.Shape, pose), 2e-3f) << "sweep " << i;
                }
                continue;
            }
            ++hits;
            const btVector3 center = from.lerp(to, exact.Fraction);
            // At the contact: the sphere touches the shape, the point lies on both.
            EXPECT_NEAR(GrownDistance(center, radius, *c.Shape, pose), 0.0f, 2e-4f) << "sweep " << i;
            EXPECT_NEAR((exact.Point - center).length(), radius, 2e-4f) << "sweep " << i;
            ASSERT_TRUE(bulletHit) << "sweep " << i;
            // Bullet stops up to its tolerance short of the same contact.
            const btScalar length = (to - from).length();
            EXPECT_LE(bullet.Fraction, exact.Fraction + 1e-4f / length) << "sweep " << i;
            const btScalar shortOfContact = (exact.Fraction - bullet.Fraction) * length * exact.Normal.dot((from - to).normalized());
            EXPECT_LE(shortOfContact, 1.5e-3f) << "sweep " << i;
            EXPECT_GT(exact.Normal.dot(bullet.Normal), 0.99f) << "sweep " << i;
            // Bullet's point can lie anywhere on a flat face it ends above; it lies in the face.
            EXPECT_LT(std::fabs((exact.Point - bullet.Point).dot(exact.Normal)), c.PointTolerance) << "sweep " << i;
        }
        EXPECT_GT(hits, 300);
    }
}

TEST(SphereSweepTest, OtherShapesAreLeftToBullet)
{
    btCylinderShape cylinder(btVector3(1.0f, 1.0f, 1.0f));
    Contact contact;
    EXPECT_EQ(engine::spheresweep::Sweep({0, 5, 0}, {0, -5, 0}, 0.5f, cylinder, btTransform::getIdentity(), contact),
              Answer::Unsupported);
}

} // namespace
