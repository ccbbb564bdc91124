#include "engine/physics/GapBound.h"
#include "tests/engine/physics/BulletReference.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using engine::bullet::CapsuleGapLowerBound;
using chase::testing::RandomPose;

// The gap between two shapes, margins included (negative when they overlap), as Bullet's narrow
// phase measures it for a convex pair.
btScalar BulletGap(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b, const btTransform& poseB)
{
    return chase::testing::BulletClosestPoints(a, poseA, b, poseB).Distance;
}

// Bones and bodies of the sizes a ragdoll and an arena have, in poses from touching to a metre
// apart: a bound that rules a pair out never claims a gap wider than Bullet measures, and it is not
// idle either (far apart it rules out most pairs).
TEST(GapBoundTest, NeverWiderThanTheGapBulletMeasures)
{
    btBoxShape trunk(btVector3(0.15f, 0.12f, 0.1f));
    btBoxShape floor(btVector3(20.0f, 0.5f, 20.0f));
    btSphereShape head(0.11f);
    btCapsuleShape limb(0.06f, 0.3f);
    btCapsuleShapeZ sole(0.04f, 0.15f);
    const btConvexShape* others[] = {&trunk, &floor, &head};
    const btCapsuleShape* capsules[] = {&limb, &sole};

    std::mt19937 random(7);
    int ruledOut = 0;
    int apart = 0;
    for (int i = 0; i < 4000; ++i) {
        const btCapsuleShape& capsule = *capsules[i % 2];
        const btConvexShape& other = *others[(i / 2) % 3];
        const btTransform capsulePose = RandomPose(random, 1.0f);
        btTransform otherPose = RandomPose(random, 1.0f);
        if (&other == &floor) {
            otherPose.setOrigin(otherPose.getOrigin() - btVector3(0.0f, 1.0f, 0.0f));
        }
        const btScalar bullet = BulletGap(capsule, capsulePose, other, otherPose);
        const btScalar bound = CapsuleGapLowerBound(capsule, capsulePose, other, otherPose);
        if (bound > 0.0f) {
            ASSERT_LE(bound, bullet + 1e-4f) << "pose " << i;
        }
        if (bullet > 0.1f) {
            ++apart;
            ruledOut += bound > 0.02f;
        }
    }
    EXPECT_GT(apart, 1000);
    EXPECT_GT(ruledOut, apart / 2);
}

TEST(GapBoundTest, RulesOutNothingForOtherShapes)
{
    btCapsuleShape limb(0.06f, 0.3f);
    btCylinderShape post(btVector3(0.2f, 1.0f, 0.2f));
    btTransform far = btTransform::getIdentity();
    far.setOrigin(btVector3(50.0f, 0.0f, 0.0f));
    EXPECT_LT(CapsuleGapLowerBound(limb, btTransform::getIdentity(), post, far), 0.0f);
}

} // namespace
