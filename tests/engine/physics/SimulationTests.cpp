#include "support/AllocationCounter.h"
#include "PhysicsScene.h"

#include "engine/core/Log.h"
#include "engine/math/MathExpect.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::ForceMode;
using engine::Physics;
using engine::PhysicsBody;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using engine::test::Near;

class PhysicsSimulationTest : public chase::testing::PhysicsTest {
protected:
    // Semi-implicit Euler from rest: after n steps the velocity is g n dt and the drop
    // g dt^2 n (n + 1) / 2.
    static float Drop(int steps) { return Gravity * Step * Step * static_cast<float>(steps * (steps + 1)) / 2.0f; }
};

TEST_F(PhysicsSimulationTest, FallingBallLandsOnTheFloorAndRests)
{
    MakeFloor();
    PhysicsBody* ball = MakeBall("Ball", {0.0f, 3.0f, 0.0f});

    StepTimes(10);
    EXPECT_NEAR(ball->Position().y, 3.0f - Drop(10), 1e-4f);
    EXPECT_NEAR(ball->LinearVelocity().y, -Gravity * 10 * Step, 1e-4f);

    StepTimes(140);
    EXPECT_NEAR(ball->Position().y, 0.5f, 0.01f) << "a 0.5 m ball on a floor whose top is at 0";
    EXPECT_LT(ball->LinearVelocity().Magnitude(), 0.05f);
    EXPECT_TRUE(Near(ball->GetTransform().Position(), ball->Position(), 1e-5f)) << "the transform follows";
}

TEST_F(PhysicsSimulationTest, RuntimeStepsTheWorldWithItsFixedStep)
{
    PhysicsBody* ball = MakeBall("Ball", {0.0f, 100.0f, 0.0f});
    m_Runtime.RunFrames(60); // one second of 1/60 s frames: fifty 0.02 s steps
    ASSERT_EQ(m_Physics.StepCount(), 50);
    EXPECT_NEAR(ball->Position().y, 100.0f - Drop(50), 1e-3f);
}

// Every body is re-filtered when the revision moves, so only a real change of a rule moves it.
TEST_F(PhysicsSimulationTest, OnlyAChangedRuleMovesTheLayerRevision)
{
    struct Rule {
        const char* Name;
        void (*Set)(int, int, bool);
        bool (*Get)(int, int);
    };
    struct Case {
        bool Ignore;
        bool Changes;
    };
    for (const Rule& rule : {Rule{"matrix", &Physics::IgnoreLayerCollision, &Physics::GetIgnoreLayerCollision},
                             Rule{"hierarchies", &Physics::IgnoreLayerCollisionBetweenHierarchies,
                                  &Physics::GetIgnoreLayerCollisionBetweenHierarchies}}) {
        SCOPED_TRACE(rule.Name);
        rule.Set(8, 9, false);
        for (const Case& step : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
            SCOPED_TRACE(step.Ignore ? "ignore" : "collide");
            const std::uint32_t before = Physics::LayerCollisionRevision();
            rule.Set(9, 8, step.Ignore);
            EXPECT_EQ(Physics::LayerCollisionRevision() != before, step.Changes);
            EXPECT_EQ(rule.Get(8, 9), step.Ignore);
        }
    }
    Physics::IgnoreLayerCollisionBetweenHierarchies(8, 8);
    EXPECT_EQ(Physics::LayerHierarchyOnlyMask(8), 1u << 8);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8)) << "the two rules are apart";
    Physics::ResetSettings();
    EXPECT_FALSE(Physics::GetIgnoreLayerCollisionBetweenHierarchies(8, 8));
}

// A ball dropped onto another (on the floor, a root of its own on another layer) rests on it or
// falls through it, as the layers, the rule of layer 8 with itself and the balls' roots say, also when the dropped one changes roots while Bullet
// holds it (after a step, or once at rest on the other). No pair of the two is ever made when they
// may not meet.
TEST_F(PhysicsSimulationTest, ALayerRuledByHierarchiesMeetsItselfOnlyUnderOneRoot)
{
    enum class Root { A, B };
    struct Case {
        const char* Name;
        int Layer;
        bool Rule;
        Root Joins;
        Root Ends; // the dropped ball's root after MoveAfter steps
        int MoveAfter;
        bool Meet;
    };
    const Case cases[] = {
        {"one root", 8, true, Root::A, Root::A, 0, true},
        {"two roots", 8, true, Root::B, Root::B, 0, false},
        {"two roots, no rule", 8, false, Root::B, Root::B, 0, true},
        {"two roots, a layer without the rule", 9, true, Root::B, Root::B, 0, true},
        {"moved under the other's root in the air", 8, true, Root::B, Root::A, 1, true},
        {"moved away from the other's root at rest", 8, true, Root::A, Root::B, 100, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        Physics::ResetSettings();
        Physics::IgnoreLayerCollisionBetweenHierarchies(8, 8, test.Rule);
        SceneObject* floor = MakeFloor();
        SceneObject* rootA = Make("RootA", Vector3::Zero());
        SceneObject* rootB = Make("RootB", Vector3::Zero());
        auto root = [&](Root which) { return &(which == Root::A ? rootA : rootB)->GetTransform(); };
        PhysicsBody* low = MakeBall("Low", {0.0f, 0.5f, 0.0f}, 0.5f, 1.0f, 8);
        low->GetTransform().SetParent(root(Root::A));
        PhysicsBody* high = MakeBall("High", {0.0f, 1.55f, 0.0f}, 0.5f, 1.0f, test.Layer);
        high->GetTransform().SetParent(root(test.Joins));

        btOverlappingPairCache& pairs = *m_Physics.Objects().Broadphase.getOverlappingPairCache();
        bool paired = false;
        for (int step = 0; step < 200; ++step) {
            if (step == test.MoveAfter) {
                high->GetTransform().SetParent(root(test.Ends));
            }
            StepTimes(1);
            if (step < test.MoveAfter) {
                continue;
            }
            for (int i = 0; i < pairs.getNumOverlappingPairs(); ++i) {
                const btBroadphasePair& pair = pairs.getOverlappingPairArray()[i];
                const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
                const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
                paired = paired || (a->getUserPointer() == low && b->getUserPointer() == high) ||
                         (a->getUserPointer() == high && b->getUserPointer() == low);
            }
        }
        EXPECT_EQ(paired, test.Meet);
        EXPECT_NEAR(low->Position().y, 0.5f, 0.02f) << "the floor holds either ball";
        EXPECT_NEAR(high->Position().y, test.Meet ? 1.5f : 0.5f, 0.02f);
        for (SceneObject* object : {floor, rootA, rootB}) {
            SceneObject::DestroyImmediate(object);
        }
    }
}

TEST_F(PhysicsSimulationTest, LayerMatrixDecidesWhetherBodiesMeet)
{
    for (const bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignored" : "colliding");
        Physics::IgnoreLayerCollision(8, 9, ignore);
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(9, 8), ignore);
        SceneObject* floor = MakeFloor(9);
        PhysicsBody* ball = MakeBall("Ball", {0.0f, 1.0f, 0.0f}, 0.5f, 1.0f, 8);
        StepTimes(50);
        if (ignore) {
            EXPECT_LT(ball->Position().y, -1.0f);
        } else {
            EXPECT_NEAR(ball->Position().y, 0.5f, 0.01f);
        }
        SceneObject::DestroyImmediate(floor);
        SceneObject::DestroyImmediate(&ball->GetSceneObject());
    }
}

TEST_F(PhysicsSimulationTest, MovedTransformTeleportsTheBodyAndSetPositionMovesBoth)
{
    MakeFloor();
    PhysicsBody* ball = MakeBall("Ball", {0.0f, 0.5f, 0.0f});
    StepTimes(5);

    ball->GetTransform().SetPosition({5.0f, 0.5f, 2.0f});
    StepTimes(1);
    EXPECT_TRUE(Near(ball->Position(), {5.0f, 0.5f, 2.0f}, 0.01f));

    ball->SetPosition({-3.0f, 0.5f, 0.0f});
    EXPECT_TRUE(Near(ball->Position(), {-3.0f, 0.5f, 0.0f}, 1e-5f)) << "at once";
    EXPECT_TRUE(Near(ball->GetTransform().Position(), {-3.0f, 0.5f, 0.0f}, 1e-5f));
}

TEST_F(PhysicsSimulationTest, KinematicMovePositionPushesADynamicBody)
{
    MakeFloor();
    SceneObject* crate = Make("Crate", {0.0f, 0.5f, 0.0f});
    crate->AddComponent<PhysicsBody>();
    AddBox(*crate, {1.0f, 1.0f, 1.0f});
    SceneObject* pusherObject = Make("Pusher", {-1.5f, 0.5f, 0.0f});
    auto* pusher = pusherObject->AddComponent<PhysicsBody>();
    pusher->SetIsKinematic(true);
    AddBox(*pusherObject, {1.0f, 1.0f, 1.0f});

    // 1 m/s for 2 s: the pusher's front face goes from -1 to 1, the crate's back face starts at -0.5.
    for (int i = 1; i <= 100; ++i) {
        pusher->MovePosition({-1.5f + 0.02f * static_cast<float>(i), 0.5f, 0.0f});
        StepTimes(1);
    }
    EXPECT_TRUE(Near(pusher->Position(), {0.5f, 0.5f, 0.0f}, 1e-4f)) << "a kinematic body goes exactly where told";
    EXPECT_TRUE(Near(pusherObject->GetTransform().Position(), {0.5f, 0.5f, 0.0f}, 1e-4f));
    EXPECT_TRUE(Near(pusher->LinearVelocity(), {1.0f, 0.0f, 0.0f}, 1e-3f)) << "the velocity of its last move";
    const Vector3 cratePosition = crate->GetTransform().Position();
    EXPECT_GT(cratePosition.x, 1.45f) << "pushed ahead of the pusher's face at 1.0";
    EXPECT_LT(cratePosition.x, 1.7f) << "pushed, not thrown";
    EXPECT_NEAR(cratePosition.y, 0.5f, 0.02f);
}

TEST_F(PhysicsSimulationTest, KinematicBodyFallsOnceSwitchedToDynamic)
{
    PhysicsBody* ball = MakeBall("Ball", {0.0f, 5.0f, 0.0f});
    ball->SetIsKinematic(true);
    StepTimes(10);
    EXPECT_EQ(ball->Position().y, 5.0f) << "kinematic: gravity does not move it";

    ball->SetIsKinematic(false);
    StepTimes(10);
    EXPECT_NEAR(ball->Position().y, 5.0f - Drop(10), 1e-4f);
}

TEST_F(PhysicsSimulationTest, ABodyBulletDoesNotHoldIsWhereItsTransformWasAtTheLastStep)
{
    // A living character's bone: kinematic and shapeless, carried by its parent, so out of
    // Bullet's world. Whoever asks finds it where the last step saw its transform, and once
    // simulated it falls from there.
    SceneObject* root = Make("Root", {0.0f, 0.0f, 0.0f});
    SceneObject* bone = Make("Bone", {0.0f, 5.0f, 0.0f}, 0, &root->GetTransform());
    auto* body = bone->AddComponent<PhysicsBody>();
    body->SetIsKinematic(true);
    StepTimes(2);
    root->GetTransform().SetPosition({3.0f, 0.0f, 0.0f});
    StepTimes(1);
    EXPECT_TRUE(Near(body->Position(), {3.0f, 5.0f, 0.0f}, 1e-5f));
    EXPECT_TRUE(Near(body->WorldCenterOfMass(), {3.0f, 5.0f, 0.0f}, 1e-5f));

    root->GetTransform().SetPosition({6.0f, 0.0f, 0.0f});
    StepTimes(1);
    body->SetIsKinematic(false);
    StepTimes(10);
    EXPECT_TRUE(Near(bone->GetTransform().Position(), {6.0f, 5.0f - Drop(10), 0.0f}, 1e-4f));
}

TEST_F(PhysicsSimulationTest, AMoveOfABodySwitchedOffBeforeTheStepIsDropped)
{
    SceneObject* object = Make("Platform", {0.0f, 1.0f, 0.0f});
    auto* body = object->AddComponent<PhysicsBody>();
    body->SetIsKinematic(true);
    AddBox(*object, {1.0f, 1.0f, 1.0f});
    StepTimes(1);

    body->MovePosition({4.0f, 1.0f, 0.0f});
    body->SetEnabled(false);
    StepTimes(1);
    EXPECT_TRUE(Near(object->GetTransform().Position(), {0.0f, 1.0f, 0.0f}, 1e-6f)) << "switched off: not moved";
    body->SetEnabled(true);
    StepTimes(1);
    EXPECT_TRUE(Near(body->Position(), {0.0f, 1.0f, 0.0f}, 1e-6f)) << "back on: it starts still";

    body->MovePosition({4.0f, 1.0f, 0.0f});
    body->MovePosition({2.0f, 1.0f, 0.0f});
    StepTimes(1);
    EXPECT_TRUE(Near(object->GetTransform().Position(), {2.0f, 1.0f, 0.0f}, 1e-6f)) << "the last target counts";
}

TEST_F(PhysicsSimulationTest, ForcesChangeVelocitiesByTheirMode)
{
    // A 2 kg ball of radius 0.5: moment of inertia 2/5 m r^2 = 0.2 kg m^2.
    struct Case {
        std::string Name;
        ForceMode Mode;
        Vector3 Point; // relative to the centre
        int Steps;     // before the velocities are read
        Vector3 Velocity;
        Vector3 AngularVelocity;
    };
    const Vector3 force{4.0f, 0.0f, 0.0f};
    const Vector3 top{0.0f, 0.5f, 0.0f};
    const std::vector<Case> cases{
        // v = J / m at once.
        {"impulse at the centre", ForceMode::Impulse, Vector3::Zero(), 0, {2.0f, 0.0f, 0.0f}, Vector3::Zero()},
        // w = (r x J) / I = (0, 0, -2) / 0.2.
        {"impulse at the top", ForceMode::Impulse, top, 0, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -10.0f}},
        // v = F / m * dt after the step.
        {"force at the centre", ForceMode::Force, Vector3::Zero(), 1, {0.04f, 0.0f, 0.0f}, Vector3::Zero()},
        {"force at the top", ForceMode::Force, top, 1, {0.04f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PhysicsBody* ball = MakeBall("Ball", {0.0f, 10.0f, 0.0f}, 0.5f, 2.0f);
        ball->SetUseGravity(false);
        ball->SetAngularDrag(0.0f);
        ball->AddForceAtPosition(force, ball->Position() + c.Point, c.Mode);
        StepTimes(c.Steps);
        EXPECT_TRUE(Near(ball->LinearVelocity(), c.Velocity, 1e-4f));
        EXPECT_TRUE(Near(ball->AngularVelocity(), c.AngularVelocity, 1e-3f));
        SceneObject::DestroyImmediate(&ball->GetSceneObject());
    }

    PhysicsBody* held = MakeBall("Held", {0.0f, 10.0f, 0.0f});
    held->SetIsKinematic(true);
    held->AddForceAtPosition(force, held->Position() + top, ForceMode::Impulse);
    StepTimes(1);
    EXPECT_EQ(held->LinearVelocity(), Vector3::Zero()) << "kinematic bodies ignore forces";
    EXPECT_EQ(held->Position().x, 0.0f);
}

TEST_F(PhysicsSimulationTest, CollidersOnChildrenFormOneBodyAroundTheirCentreOfMass)
{
    // A 0.5 m ball at x -1 and a 1 m ball at x +1: volumes 1 : 8, centre of mass at 7/9 m.
    SceneObject* dumbbell = Make("Dumbbell", {0.0f, 5.0f, 0.0f});
    auto* body = dumbbell->AddComponent<PhysicsBody>();
    body->SetUseGravity(false);
    AddSphere(*Make("Small", {-1.0f, 5.0f, 0.0f}, 0, &dumbbell->GetTransform()), 0.5f);
    SceneObject* large = Make("Large", {1.0f, 5.0f, 0.0f}, 0, &dumbbell->GetTransform());
    AddSphere(*large, 1.0f);
    EXPECT_TRUE(Near(body->WorldCenterOfMass(), {7.0f / 9.0f, 5.0f, 0.0f}, 1e-4f));
    EXPECT_TRUE(Near(body->Position(), {0.0f, 5.0f, 0.0f}, 1e-5f)) << "the body's pose stays its object's";

    body->SetLinearVelocity({1.0f, 0.0f, 0.0f});
    StepTimes(10);
    EXPECT_TRUE(Near(dumbbell->GetTransform().Position(), {0.2f, 5.0f, 0.0f}, 1e-4f));
    EXPECT_TRUE(Near(large->GetTransform().Position(), {1.2f, 5.0f, 0.0f}, 1e-4f));

    engine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-0.8f, 10.0f, 0.0f}, Vector3::Down(), hit));
    EXPECT_EQ(hit.SceneObject->Name(), "Small");
    EXPECT_EQ(hit.Body, body);
    EXPECT_NEAR(hit.Distance, 4.5f, 1e-3f);
}

TEST_F(PhysicsSimulationTest, EachColliderBelongsToTheNearestBodyAboveItAsBodiesComeAndGo)
{
    // Root > Mid > Deep > Leaf, a collider on each; Deep has a body of its own from the start.
    SceneObject* root = Make("Root", {0.0f, 5.0f, 0.0f});
    SceneObject* mid = Make("Mid", {0.0f, 5.0f, 0.0f}, 0, &root->GetTransform());
    SceneObject* deep = Make("Deep", {0.0f, 5.0f, 0.0f}, 0, &mid->GetTransform());
    SceneObject* leaf = Make("Leaf", {0.0f, 5.0f, 0.0f}, 0, &deep->GetTransform());
    engine::Collider* colliders[] = {AddSphere(*root, 0.1f), AddSphere(*mid, 0.1f), AddSphere(*deep, 0.1f),
                                     AddSphere(*leaf, 0.1f)};
    auto* deepBody = deep->AddComponent<PhysicsBody>();
    auto* rootBody = root->AddComponent<PhysicsBody>();
    rootBody->SetEnabled(false);
    SceneObject* loose = Make("Loose", {3.0f, 0.0f, 0.0f});
    engine::Collider* looseCollider = AddBox(*loose, {1.0f, 1.0f, 1.0f});

    struct Case {
        const char* Change;
        std::function<void()> Apply;
        std::array<PhysicsBody*, 4> Owners; // of Root's, Mid's, Deep's and Leaf's colliders
    };
    const Case cases[] = {
        {"at the start", [] {}, {nullptr, nullptr, deepBody, deepBody}},
        {"a body above comes", [&] { rootBody->SetEnabled(true); }, {rootBody, rootBody, deepBody, deepBody}},
        {"the body below goes", [&] { deepBody->SetEnabled(false); }, {rootBody, rootBody, rootBody, rootBody}},
        {"the body below comes back", [&] { deepBody->SetEnabled(true); }, {rootBody, rootBody, deepBody, deepBody}},
        {"a collider turns trigger and back",
         [&] {
             colliders[1]->SetIsTrigger(true);
             m_Physics.FlushChanges();
             colliders[1]->SetIsTrigger(false);
         },
         {rootBody, rootBody, deepBody, deepBody}},
        {"the body above goes", [&] { rootBody->SetEnabled(false); }, {nullptr, nullptr, deepBody, deepBody}},
        {"a collider goes and comes back",
         [&] {
             colliders[3]->SetEnabled(false);
             m_Physics.FlushChanges();
             colliders[3]->SetEnabled(true);
         },
         {nullptr, nullptr, deepBody, deepBody}},
    };
    for (const Case& c : cases) {
        c.Apply();
        m_Physics.FlushChanges();
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(colliders[i]->AttachedBody(), c.Owners[i]) << c.Change << ": " << colliders[i]->GetSceneObject().Name();
        }
        EXPECT_EQ(looseCollider->AttachedBody(), nullptr) << c.Change << ": an unrelated collider stays static";
    }

    // An object moved under a body joins it once attachments next change.
    loose->GetTransform().SetParent(&leaf->GetTransform(), true);
    rootBody->SetEnabled(true);
    m_Physics.FlushChanges();
    EXPECT_EQ(looseCollider->AttachedBody(), deepBody);
    StepTimes(1);
    engine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3.0f, 10.0f, 0.0f}, Vector3::Down(), hit));
    EXPECT_EQ(hit.Collider, looseCollider);
    EXPECT_EQ(hit.Body, deepBody) << "the body's shape is what its colliders are";
}

TEST_F(PhysicsSimulationTest, JointHoldsABoneToItsMovingParent)
{
    // A kinematic hip with a leg hanging from a cone-twist joint 0.3 m above the leg's centre.
    SceneObject* hips = Make("Hips", {0.0f, 2.0f, 0.0f});
    auto* hipsBody = hips->AddComponent<PhysicsBody>();
    hipsBody->SetIsKinematic(true);
    AddBox(*hips, {0.4f, 0.4f, 0.4f});
    SceneObject* leg = Make("Leg", {0.0f, 1.4f, 0.0f}, 0, &hips->GetTransform());
    auto* legBody = leg->AddComponent<PhysicsBody>();
    legBody->SetDrag(0.5f); // so that the swing after the hip stops dies down
    legBody->SetAngularDrag(0.5f);
    auto* capsule = leg->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.1f);
    capsule->SetHeight(0.6f);
    auto* joint = leg->AddComponent<engine::Joint>();
    joint->SetConnectedBody(hipsBody);
    joint->SetAnchor({0.0f, 0.3f, 0.0f});
    joint->SetAxis(Vector3::Down());

    StepTimes(100);
    EXPECT_TRUE(joint->IsActive());
    EXPECT_TRUE(Near(leg->GetTransform().Position(), {0.0f, 1.4f, 0.0f}, 0.02f)) << "held against gravity";

    for (int i = 1; i <= 50; ++i) {
        hipsBody->MovePosition({0.02f * static_cast<float>(i), 2.0f, 0.0f});
        StepTimes(1);
    }
    StepTimes(150);
    EXPECT_TRUE(Near(leg->GetTransform().Position(), {1.0f, 1.4f, 0.0f}, 0.05f)) << "dragged along, hanging again";

    joint->SetEnabled(false);
    StepTimes(30);
    EXPECT_LT(leg->GetTransform().Position().y, 0.5f) << "let go, it falls";
}

TEST_F(PhysicsSimulationTest, AShapelessKinematicBodyStillDrivesTheBonesJoinedToIt)
{
    // A hand that game code moves, with no collider, and a weight hanging from it. While the weight
    // is kinematic too the joint has nothing to do; once it is simulated the hand drags it along,
    // and a round trip through kinematic (a revive, then another death) changes nothing.
    SceneObject* hand = Make("Hand", {0.0f, 2.0f, 0.0f});
    auto* handBody = hand->AddComponent<PhysicsBody>();
    handBody->SetIsKinematic(true);
    SceneObject* weight = Make("Weight", {0.0f, 1.4f, 0.0f}, 0, &hand->GetTransform());
    auto* weightBody = weight->AddComponent<PhysicsBody>();
    weightBody->SetIsKinematic(true);
    weightBody->SetDrag(0.5f);
    weightBody->SetAngularDrag(0.5f);
    AddBox(*weight, {0.2f, 0.2f, 0.2f});
    auto* joint = weight->AddComponent<engine::Joint>();
    joint->SetConnectedBody(handBody);
    joint->SetAnchor({0.0f, 0.3f, 0.0f});
    joint->SetAxis(Vector3::Down());
    StepTimes(10);
    EXPECT_TRUE(joint->IsActive());

    for (int round = 0; round < 2; ++round) {
        weightBody->SetIsKinematic(false);
        const float startX = 1.0f * static_cast<float>(round);
        for (int i = 1; i <= 50; ++i) {
            handBody->MovePosition({startX + 0.02f * static_cast<float>(i), 2.0f, 0.0f});
            StepTimes(1);
        }
        StepTimes(150);
        EXPECT_TRUE(Near(weight->GetTransform().Position(), {startX + 1.0f, 1.4f, 0.0f}, 0.05f))
            << "round " << round << ": dragged along, hanging again";
        weightBody->SetIsKinematic(true);
        StepTimes(5);
    }
    joint->SetEnabled(false);
    weightBody->SetIsKinematic(false);
    StepTimes(30);
    EXPECT_LT(weight->GetTransform().Position().y, 0.5f) << "let go, it falls";
}

TEST_F(PhysicsSimulationTest, EachJointTypeAllowsItsOwnMotion)
{
    // A 0.2 m cube held to the world 0.5 m above its centre and pushed sideways and forwards at
    // 1 m/s. A hinge about the z axis lets it swing in the x-y plane only; a cone-twist joint in
    // both directions; a fixed joint not at all. The anchor keeps its distance in every case.
    const Vector3 anchor{0.0f, 5.5f, 0.0f};
    struct Case {
        engine::JointType Type;
        bool MovesAlongX;
        bool MovesAlongZ;
    };
    for (const Case& c : {Case{engine::JointType::Fixed, false, false}, Case{engine::JointType::Hinge, true, false},
                          Case{engine::JointType::ConeTwist, true, true}}) {
        SCOPED_TRACE(static_cast<int>(c.Type));
        SceneObject* cube = Make("Cube", {0.0f, 5.0f, 0.0f});
        auto* body = cube->AddComponent<PhysicsBody>();
        AddBox(*cube, {0.2f, 0.2f, 0.2f});
        auto* joint = cube->AddComponent<engine::Joint>();
        joint->SetType(c.Type);
        joint->SetAnchor({0.0f, 0.5f, 0.0f});
        joint->SetAxis(Vector3::Forward());
        joint->SetLimits({.Low = -90.0f, .High = 90.0f, .Swing1 = 90.0f, .Swing2 = 90.0f});
        StepTimes(1);
        body->SetLinearVelocity({1.0f, 0.0f, 1.0f});
        StepTimes(10);

        const Vector3 position = cube->GetTransform().Position();
        EXPECT_NEAR(Vector3::Distance(position, anchor), 0.5f, 0.01f);
        EXPECT_EQ(std::fabs(position.x) > 0.05f, c.MovesAlongX) << position.x;
        EXPECT_EQ(std::fabs(position.z) > 0.05f, c.MovesAlongZ) << position.z;
        SceneObject::DestroyImmediate(cube);
    }
}

TEST_F(PhysicsSimulationTest, JointRemadeForNewCollidersKeepsTheLimitsOfItsRest)
{
    // A 0.6 m rod held out sideways from a fixed pivot by a hinge about z that allows 20 degrees
    // either way: gravity swings it down to the limit. Then its collider goes off for a step and
    // on again (as a ragdoll's bone colliders do), which moves the body's centre of mass and
    // remakes the joint in the drooping pose. The limit still counts from where the rod was built.
    SceneObject* pivot = Make("Pivot", {0.0f, 5.0f, 0.0f});
    auto* pivotBody = pivot->AddComponent<PhysicsBody>();
    pivotBody->SetIsKinematic(true);
    SceneObject* rod = Make("Rod", {0.0f, 5.0f, 0.0f}, 0, &pivot->GetTransform());
    auto* rodBody = rod->AddComponent<PhysicsBody>();
    rodBody->SetAngularDrag(0.9f);
    auto* box = AddBox(*rod, {0.6f, 0.1f, 0.1f});
    box->SetCenter({0.3f, 0.0f, 0.0f});
    auto* joint = rod->AddComponent<engine::Joint>();
    joint->SetType(engine::JointType::Hinge);
    joint->SetConnectedBody(pivotBody);
    joint->SetAxis(Vector3::Forward());
    joint->SetLimits({.Low = -20.0f, .High = 20.0f});
    auto droop = [&] {
        const Vector3 along = rod->GetTransform().Rotation() * Vector3::Right();
        return std::asin(-along.y) * engine::Mathf::Rad2Deg;
    };

    StepTimes(100);
    ASSERT_NEAR(droop(), 20.0f, 2.0f) << "hangs at the limit";

    box->SetEnabled(false);
    StepTimes(1);
    box->SetEnabled(true);
    StepTimes(100);
    EXPECT_TRUE(joint->IsActive());
    EXPECT_NEAR(droop(), 20.0f, 2.0f) << "not 20 degrees below the drooping pose";

    joint->SetLimits({.Low = -10.0f, .High = 10.0f});
    rodBody->WakeUp();
    StepTimes(100);
    EXPECT_NEAR(droop(), 30.0f, 2.0f) << "a new setting takes the pose of the moment as its rest";
}

TEST_F(PhysicsSimulationTest, AJointActsWhileBothItsBodiesAreThereAndOthersAreLeftAlone)
{
    // Two pivots, each holding a rod by a hinge. One pivot's body comes and goes; the other
    // joint, built once, is never disturbed by it.
    auto make = [&](const std::string& name, float x) {
        SceneObject* pivot = Make(name + "Pivot", {x, 5.0f, 0.0f});
        auto* pivotBody = pivot->AddComponent<PhysicsBody>();
        pivotBody->SetIsKinematic(true);
        SceneObject* rod = Make(name + "Rod", {x, 5.0f, 0.0f}, 0, &pivot->GetTransform());
        rod->AddComponent<PhysicsBody>();
        AddBox(*rod, {0.6f, 0.1f, 0.1f})->SetCenter({0.3f, 0.0f, 0.0f});
        auto* joint = rod->AddComponent<engine::Joint>();
        joint->SetType(engine::JointType::Hinge);
        joint->SetConnectedBody(pivotBody);
        joint->SetAxis(Vector3::Forward());
        return std::pair{pivotBody, joint};
    };
    auto [comingBody, coming] = make("Coming", 0.0f);
    auto [stayingBody, staying] = make("Staying", 3.0f);
    comingBody->SetEnabled(false);
    StepTimes(1);
    EXPECT_FALSE(coming->IsActive()) << "its connected body is not there yet";
    EXPECT_TRUE(staying->IsActive());

    comingBody->SetEnabled(true);
    StepTimes(1);
    EXPECT_TRUE(coming->IsActive()) << "the body it waited for came";
    EXPECT_TRUE(staying->IsActive());

    comingBody->SetEnabled(false);
    StepTimes(50);
    EXPECT_FALSE(coming->IsActive());
    EXPECT_TRUE(staying->IsActive());
    EXPECT_LT(coming->GetTransform().Position().y, 0.0f) << "the rod fell free";
    EXPECT_NEAR(staying->GetTransform().Position().y, 5.0f, 0.01f) << "the other rod still hangs from its pivot";
}

TEST_F(PhysicsSimulationTest, SteppingAllocatesNothingOnceWarm)
{
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizer Bullet's free lists give way to the C allocator (so that it can watch
    // Bullet's memory), and a body going to sleep or waking moves its broadphase proxy between
    // trees, whose nodes are then allocated anew each time.
    GTEST_SKIP() << "Bullet keeps no free lists under AddressSanitizer";
#endif
    // Balls dropped on a floor through a trigger, pushed by a kinematic ball and one of them by a
    // force: contacts begin, rest and end, triggers are entered and left.
    MakeFloor();
    SceneObject* zone = Make("Zone", {0.0f, 0.5f, 0.0f});
    AddBox(*zone, {4.0f, 1.0f, 4.0f})->SetIsTrigger(true);
    std::vector<PhysicsBody*> balls;
    for (int i = 0; i < 4; ++i) {
        balls.push_back(MakeBall("Ball" + std::to_string(i), Vector3::Zero()));
    }
    PhysicsBody* mover = MakeBall("Mover", Vector3::Zero());
    mover->SetIsKinematic(true);
    auto play = [&] {
        for (int i = 0; i < 4; ++i) {
            balls[static_cast<std::size_t>(i)]->SetPosition({0.3f * static_cast<float>(i), 1.0f + static_cast<float>(i), 0.0f});
            balls[static_cast<std::size_t>(i)]->SetLinearVelocity(Vector3::Zero());
            balls[static_cast<std::size_t>(i)]->SetAngularVelocity(Vector3::Zero());
        }
        mover->SetPosition({-3.0f, 0.5f, 0.3f});
        for (int i = 0; i < 300; ++i) {
            mover->MovePosition({-3.0f + 0.02f * static_cast<float>(i), 0.5f, 0.3f});
            balls[0]->AddForce({0.0f, 1.0f, 0.0f});
            StepTimes(1);
        }
    };
    play(); // Bullet's pools grow to what the scene needs
    const std::uint64_t before = chase::testing::AllocationCount();
    play();
    EXPECT_EQ(chase::testing::AllocationCount() - before, 0u);
}

TEST_F(PhysicsSimulationTest, MisuseIsLoggedAndIgnored)
{
    engine::LogCapture log;
    PhysicsBody* ball = MakeBall("Ball", {0.0f, 5.0f, 0.0f});
    auto* sphere = ball->GetSceneObject().GetComponent<engine::SphereCollider>();
    sphere->SetRadius(0.0f);
    ball->SetMass(-1.0f);
    ball->SetDrag(2.0f);
    auto* box = AddBox(*Make("Box", Vector3::Zero()), {1.0f, 1.0f, 1.0f});
    box->SetSize({0.0f, 1.0f, 1.0f});
    auto* mesh = Make("Mesh", Vector3::Zero())->AddComponent<engine::MeshCollider>();
    const std::array<Vector3, 3> corners{Vector3{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    const std::array<std::uint32_t, 4> notTriangles{0, 1, 2, 0};
    const std::array<std::uint32_t, 3> pastTheEnd{0, 1, 3};
    mesh->SetMesh(corners, notTriangles);
    mesh->SetMesh(corners, pastTheEnd);
    Make("Loose", Vector3::Zero())->AddComponent<engine::Joint>();
    Physics::IgnoreLayerCollision(0, 32);
    StepTimes(1);

    EXPECT_EQ(log.Count(engine::LogLevel::Error), 8u);
    EXPECT_EQ(sphere->Radius(), 0.5f);
    EXPECT_EQ(ball->Mass(), 1.0f);
    EXPECT_EQ(ball->Drag(), 0.0f);
    EXPECT_EQ(box->Size(), Vector3::One());
    EXPECT_EQ(mesh->TriangleCount(), 0);
}

TEST(PhysicsWorldLifetime, ComponentsEnabledBeforeTheWorldJoinItAndOutliveIt)
{
    engine::Runtime runtime{engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0}};
    SceneObject* floor = SceneObject::Create("Floor");
    floor->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    floor->AddComponent<engine::BoxCollider>()->SetSize({20.0f, 1.0f, 20.0f});
    SceneObject* ball = SceneObject::Create("Ball");
    ball->GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
    auto* body = ball->AddComponent<PhysicsBody>();
    ball->AddComponent<engine::SphereCollider>();
    {
        engine::PhysicsWorld world{runtime};
        for (int i = 0; i < 100; ++i) {
            world.SimulateStep(0.02f);
        }
        EXPECT_NEAR(body->Position().y, 0.5f, 0.01f);
        EXPECT_EQ(engine::PhysicsWorld::Current(), &world);
    }
    EXPECT_EQ(engine::PhysicsWorld::Current(), nullptr);
    ball->GetTransform().SetPosition({1.0f, 2.0f, 0.0f});
    EXPECT_EQ(body->Position(), (Vector3{1.0f, 2.0f, 0.0f})) << "without a world the body reads its transform";
    SceneObject::DestroyImmediate(ball); // after the world: nothing left to unregister from
}

// Builds the same small pile twice, each time in a fresh runtime and world, and records every
// body's pose after every step.
std::vector<engine::Pose> RunPile(int steps)
{
    engine::Runtime runtime{engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0}};
    engine::PhysicsWorld world{runtime};
    SceneObject* floor = SceneObject::Create("Floor");
    floor->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    floor->AddComponent<engine::BoxCollider>()->SetSize({20.0f, 1.0f, 20.0f});
    std::vector<PhysicsBody*> bodies;
    for (int i = 0; i < 6; ++i) {
        SceneObject* object = SceneObject::Create("Piece" + std::to_string(i));
        const float offset = 0.13f * static_cast<float>(i % 3);
        object->GetTransform().SetPosition({offset, 0.6f + 1.1f * static_cast<float>(i), -offset});
        object->GetTransform().SetEulerAngles({10.0f * static_cast<float>(i), 0.0f, 5.0f});
        bodies.push_back(object->AddComponent<PhysicsBody>());
        if (i % 2 == 0) {
            object->AddComponent<engine::BoxCollider>();
        } else {
            object->AddComponent<engine::SphereCollider>();
        }
    }
    std::vector<engine::Pose> poses;
    for (int step = 0; step < steps; ++step) {
        if (step == 40) {
            bodies[0]->AddForceAtPosition({3.0f, 0.0f, 1.0f}, bodies[0]->Position() + Vector3::Up(), ForceMode::Impulse);
        }
        world.SimulateStep(0.02f);
        for (const PhysicsBody* body : bodies) {
            poses.push_back({body->Position(), body->Rotation()});
        }
    }
    return poses;
}

TEST(PhysicsDeterminism, SameSceneAndInputsGiveTheSamePosesStepByStep)
{
    const std::vector<engine::Pose> first = RunPile(200);
    const std::vector<engine::Pose> second = RunPile(200);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(first[i], second[i]) << "pose " << i << " (step " << i / 6 << ")";
    }
    EXPECT_GT(Vector3::Distance(first.front().Position, first.back().Position), 0.5f) << "the pile did move";
}

} // namespace
