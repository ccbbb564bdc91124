#include "engine/physics/CapsuleBox.h"
#include "tests/engine/physics/BulletReference.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

namespace {

using engine::bullet::CapsuleBoxContact;
using engine::bullet::ClosestCapsuleBox;
using chase::testing::RandomPose;

// What Bullet's convex pair finds for the two shapes: GJK, and EPA when the cores overlap.
CapsuleBoxContact BulletContact(const btCapsuleShape& capsule, const btTransform& capsulePose, const btBoxShape& box,
                                const btTransform& boxPose)
{
    const chase::testing::BulletContact found = chase::testing::BulletClosestPoints(capsule, capsulePose, box, boxPose);
    return {found.Normal, found.PointOnB, found.Distance};
}

btScalar DistanceToSegment(const btCapsuleShape& capsule, const btTransform& pose, const btVector3& point)
{
    const btVector3 local = pose.invXform(point);
    btVector3 nearest(0.0f, 0.0f, 0.0f);
    const int up = capsule.getUpAxis();
    nearest[up] = std::clamp(local[up], -capsule.getHalfHeight(), capsule.getHalfHeight());
    return (local - nearest).length();
}

// From a point outside the box's core to the core (the margin rounds the core into the box).
btScalar DistanceToCore(const btBoxShape& box, const btTransform& pose, const btVector3& point)
{
    const btVector3 local = pose.invXform(point);
    const btVector3& half = box.getHalfExtentsWithoutMargin();
    btVector3 nearest = local;
    nearest.setMax(-half);
    nearest.setMin(half);
    return (local - nearest).length();
}

// How far the box reaches along a unit direction, margin included.
btScalar Reach(const btBoxShape& box, const btTransform& pose, const btVector3& direction)
{
    const btVector3 local = direction * pose.getBasis();
    return direction.dot(pose * box.localGetSupportingVertexWithoutMargin(local)) + box.getMargin();
}

struct Shapes {
    const char* Name;
    btCapsuleShape* Capsule;
    btBoxShape* Box;
};

// Limbs and soles against a trunk and a floor, from deep inside to a metre apart: the distance and
// the normal are what Bullet's GJK and EPA find, and the point lies on the box's rounded surface.
TEST(CapsuleBoxTest, AgreesWithBulletsGjkOnRandomPoses)
{
    btCapsuleShape limb(0.06f, 0.3f);
    btCapsuleShapeZ sole(0.04f, 0.15f);
    btCapsuleShapeX bar(0.2f, 1.0f);
    btBoxShape trunk(btVector3(0.15f, 0.12f, 0.1f));
    btBoxShape floor(btVector3(20.0f, 0.5f, 20.0f));
    btBoxShape post(btVector3(0.3f, 2.0f, 0.3f));
    const Shapes cases[] = {{"limb on trunk", &limb, &trunk}, {"sole on floor", &sole, &floor},
                            {"bar on post", &bar, &post},    {"limb on post", &limb, &post},
                            {"bar on trunk", &bar, &trunk}};

    std::mt19937 random(11);
    for (const Shapes& shapes : cases) {
        int overlapping = 0;
        int apart = 0;
        int disagreeing = 0;
        for (int i = 0; i < 2000; ++i) {
            const btTransform capsulePose = RandomPose(random, 0.5f);
            btTransform boxPose = RandomPose(random, 0.5f);
            if (shapes.Box == &floor) {
                boxPose.setOrigin(boxPose.getOrigin() * btScalar(0.2f) - btVector3(0.0f, 0.5f, 0.0f));
                boxPose.setRotation(btQuaternion(btVector3(1.0f, 0.0f, 0.0f), boxPose.getOrigin().x()));
            }
            const CapsuleBoxContact bullet = BulletContact(*shapes.Capsule, capsulePose, *shapes.Box, boxPose);
            const CapsuleBoxContact ours = ClosestCapsuleBox(*shapes.Capsule, capsulePose, *shapes.Box, boxPose);
            SCOPED_TRACE(testing::Message() << shapes.Name << ", pose " << i << ": Bullet " << bullet.Distance << " ours "
                                            << ours.Distance);
            if (bullet.Distance == BT_LARGE_FLOAT) {
                continue; // further apart than GJK reports
            }
            (bullet.Distance < 0.0f ? overlapping : apart) += 1;
            ASSERT_NEAR(ours.Normal.length(), 1.0f, 1e-4f);
            // GJK and EPA stop within a tolerance and now and then far off it (a sole on a long floor
            // a centimetre deep, ties between faces); nearly always the two agree.
            disagreeing += btFabs(ours.Distance - bullet.Distance) > 2e-3f || ours.Normal.dot(bullet.Normal) < 0.99f;
            if (bullet.Distance > 0.0f) {
                // Ours is exact; GJK stops within its tolerance, between actual points.
                ASSERT_LE(ours.Distance, bullet.Distance + 1e-5f);
            }
            const btVector3 onCapsule = ours.PointOnBox + ours.Normal * ours.Distance;
            const btScalar margins = shapes.Capsule->getRadius() + shapes.Box->getMargin();
            if (ours.Distance > 1e-3f - margins) {
                // The cores apart: a point on each surface.
                ASSERT_NEAR(DistanceToSegment(*shapes.Capsule, capsulePose, onCapsule), shapes.Capsule->getRadius(), 1e-4f);
                ASSERT_NEAR(DistanceToCore(*shapes.Box, boxPose, ours.PointOnBox), shapes.Box->getMargin(), 1e-4f);
            } else {
                // The cores overlap: the point on the capsule is its deepest, within it, and the one on
                // the box as far out along the normal as the box reaches.
                ASSERT_LE(DistanceToSegment(*shapes.Capsule, capsulePose, onCapsule), shapes.Capsule->getRadius() + 1e-4f);
                ASSERT_NEAR(ours.Normal.dot(ours.PointOnBox), Reach(*shapes.Box, boxPose, ours.Normal), 1e-4f);
            }
        }
        EXPECT_GT(overlapping, 100) << shapes.Name;
        EXPECT_GT(apart, 200) << shapes.Name;
        EXPECT_LE(disagreeing, (overlapping + apart) / 200) << shapes.Name;
    }
}

// A unit box (half extents 1, margin 0.04) at the origin and a capsule of radius 0.1 round a
// segment a metre long, worked out by hand (the point only where it is not a matter of rounding).
TEST(CapsuleBoxTest, HandWorkedPoses)
{
    struct Case {
        const char* Name;
        btVector3 Center;                    // of the capsule
        btQuaternion Turn;                   // of the capsule, whose segment is along y unturned
        btScalar Distance;                   // expected
        btVector3 Normal;                    // expected
        std::optional<btVector3> PointOnBox; // expected
    };
    const btQuaternion upright = btQuaternion::getIdentity();
    const btQuaternion lying(btVector3(0.0f, 0.0f, 1.0f), SIMD_HALF_PI);
    const btQuaternion slanting(btVector3(0.0f, 0.0f, 1.0f), SIMD_HALF_PI * 0.5f);
    const btVector3 overEdge = btVector3(0.04f, 0.09f, 0.0f).normalized();
    const btVector3 diagonal = btVector3(1.0f, 1.0f, 0.0f).normalized();
    const Case cases[] = {
        {"upright above the top", {0.2f, 1.7f, 0.3f}, upright, 0.1f, {0.0f, 1.0f, 0.0f}, btVector3(0.2f, 1.0f, 0.3f)},
        {"upright below the bottom", {0.0f, -1.65f, 0.0f}, upright, 0.05f, {0.0f, -1.0f, 0.0f}, btVector3(0.0f, -1.0f, 0.0f)},
        // Equally near along a stretch of the segment: its middle, where a limb lying level bears.
        {"upright beside a side", {1.2f, 1.2f, 0.5f}, upright, 0.1f, {1.0f, 0.0f, 0.0f}, btVector3(1.0f, 0.83f, 0.5f)},
        {"lying level on the top", {0.1f, 1.05f, 0.2f}, lying, -0.05f, {0.0f, 1.0f, 0.0f}, btVector3(0.1f, 1.0f, 0.2f)},
        {"lying in the top's margin, one end out", {1.3f, 1.05f, 0.0f}, lying, -0.05f, {0.0f, 1.0f, 0.0f},
         btVector3(0.88f, 1.0f, 0.0f)},
        {"lying beyond the top's edge", {1.5f, 1.05f, 0.0f}, lying, btSqrt(0.04f * 0.04f + 0.09f * 0.09f) - 0.14f, overEdge,
         btVector3(0.96f, 0.96f, 0.0f) + overEdge * 0.04f},
        {"upright into the top, core inside", {0.0f, 1.3f, 0.0f}, upright, -0.3f, {0.0f, 1.0f, 0.0f},
         btVector3(0.0f, 1.0f, 0.0f)},
        {"slanting across the top's edge, core inside", {0.94f, 0.94f, 0.0f}, slanting, -0.02f * btSqrt(2.0f) - 0.14f, diagonal,
         btVector3(0.96f, 0.96f, 0.0f) + diagonal * 0.04f},
        {"upright through the box near a side", {0.8f, 0.0f, 0.0f}, upright, -0.3f, {1.0f, 0.0f, 0.0f}, std::nullopt},
    };
    btBoxShape box(btVector3(1.0f, 1.0f, 1.0f));
    btCapsuleShape capsule(0.1f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const btTransform capsulePose(c.Turn, c.Center);
        // Seen from the box as it is, and with both turned and moved alike.
        const btTransform moves[] = {btTransform::getIdentity(),
                                     btTransform(btQuaternion(btVector3(1.0f, 2.0f, 3.0f).normalized(), 0.7f),
                                                 btVector3(5.0f, -2.0f, 1.0f))};
        for (const btTransform& move : moves) {
            const CapsuleBoxContact contact = ClosestCapsuleBox(capsule, move * capsulePose, box, move);
            EXPECT_NEAR(contact.Distance, c.Distance, 1e-5f);
            EXPECT_LT((contact.Normal - move.getBasis() * c.Normal).length(), 1e-5f);
            if (c.PointOnBox) {
                EXPECT_LT((contact.PointOnBox - move * *c.PointOnBox).length(), 1e-5f);
            }
        }
    }
}

} // namespace
