/*
 * Holds the static queries of Physics (rays, sphere casts, sphere and capsule overlaps) to answers
 * worked out by hand from small scenes. Two fixtures build those scenes in their constructors:
 * PhysicsQueryTest stacks boxes along x = 0 with a mesh off to the side, and PhysicsOverlapTest
 * hangs a ring of balls round (0, 5, 0). The calls take no world argument and use the current
 * runtime's, which is why the last test can take the world away by creating another runtime. No
 * test here steps the simulation, so queries must see colliders as they were just built, and
 * dynamic balls are still where they were placed.
 */
#include "support/AllocationCounter.h"
#include "PhysicsScene.h"

#include "engine/core/Log.h"
#include "engine/math/MathExpect.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsBody.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::Collider;
using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::RaycastHit;
using engine::SceneObject;
using engine::Vector3;
using engine::test::Near;

constexpr int IgnoreRaycast = Physics::IgnoreRaycastLayer;

// The query scene, seen from the side:
//
//   y 4.5 ┌─┐ "Hidden" box on the ignore-raycast layer, 3.5 to 4.5
//   y 2.5 ┌─┐ "Zone" trigger box, 1.5 to 2.5
//   y 1                              ────── "Ramp" mesh quad, x 10 to 20
//   y 0 ──────── "Floor" box top, x -10 to 10 (1 m thick)
//        x=0                        x=15
// A static square mesh of two triangles, flat at the object's height, 2 * half wide.
SceneObject* MakeQuad(const std::string& name, const Vector3& position, float half, int layer = 0)
{
    SceneObject* quad = SceneObject::Create(name);
    quad->GetTransform().SetPosition(position);
    quad->SetLayer(layer);
    // Corners are relative to the object, so its position places the mesh: half 5 at x = 15 spans
    // x 10 to 20.
    const std::array<Vector3, 4> corners{
        Vector3{-half, 0.0f, -half}, {half, 0.0f, -half}, {half, 0.0f, half}, {-half, 0.0f, half}};
    // The two triangles share the diagonal from corner 0 to corner 2 and wind the same way round.
    const std::array<std::uint32_t, 6> triangles{0, 1, 2, 0, 2, 3};
    quad->AddComponent<engine::MeshCollider>()->SetMesh(corners, triangles);
    return quad;
}

// The floor is on layer 0 and none of these objects carries a PhysicsBody; a test that needs one
// adds it itself.
class PhysicsQueryTest : public chase::testing::PhysicsTest {
protected:
    PhysicsQueryTest()
    {
        MakeFloor();
        SceneObject* zone = Make("Zone", {0.0f, 2.0f, 0.0f});
        AddBox(*zone, {1.0f, 1.0f, 1.0f})->SetIsTrigger(true);
        SceneObject* hidden = Make("Hidden", {0.0f, 4.0f, 0.0f}, IgnoreRaycast);
        AddBox(*hidden, {1.0f, 1.0f, 1.0f});

        // Layer 3 belongs to the default query layers, so the usual mask finds the ramp, and
        // clearing bit 0 removes the floor but not the ramp.
        MakeQuad("Ramp", {15.0f, 1.0f, 0.0f}, 5.0f, 3);
    }
};

// One ray and its expected answer. Distance and Normal are not looked at when Expected is null.
struct RayCase {
    std::string Name;
    Vector3 Origin;
    Vector3 Direction;
    float MaxDistance;
    std::uint32_t Mask;
    QueryTriggerInteraction Triggers;
    const char* Expected; // the hit object's name; null for a miss
    float Distance;
    Vector3 Normal;
};

TEST_F(PhysicsQueryTest, RayFindsTheClosestColliderItsMaskAndTriggerChoiceAllow)
{
    const Vector3 down = Vector3::Down();
    const Vector3 above{0.0f, 5.0f, 0.0f};
    const std::uint32_t all = Physics::AllLayers;
    const std::uint32_t usual = Physics::DefaultQueryLayers;
    const auto global = QueryTriggerInteraction::UseGlobal;
    const auto ignore = QueryTriggerInteraction::Ignore;
    // From y = 5 the tops lie at 4.5, 2.5 and 0, which gives distances 0.5, 2.5 and 5. A direction
    // seven times as long must still give 5, since distances are in metres and not in multiples of
    // the direction. The mesh is hit from both sides, with the normal turned towards the ray's
    // origin: up from above, down from below. A ray that starts inside the floor box does not hit
    // it, and a zero direction is a miss.
    const std::vector<RayCase> cases{
        {"triggers hit by default, hidden layer skipped", above, down, 100.0f, usual, global, "Zone", 2.5f, Vector3::Up()},
        {"triggers ignored", above, down, 100.0f, usual, ignore, "Floor", 5.0f, Vector3::Up()},
        {"every layer", above, down, 100.0f, all, ignore, "Hidden", 0.5f, Vector3::Up()},
        {"floor layer masked out", above, down, 100.0f, usual & ~1u, ignore, nullptr, 0.0f, {}},
        {"too short", above, down, 4.9f, usual, ignore, nullptr, 0.0f, {}},
        {"direction of any length", above, down * 7.0f, 100.0f, usual, ignore, "Floor", 5.0f, Vector3::Up()},
        {"mesh", {15.0f, 5.0f, 0.0f}, down, 100.0f, usual, ignore, "Ramp", 4.0f, Vector3::Up()},
        {"mesh from below", {15.0f, 0.5f, 2.0f}, Vector3::Up(), 100.0f, usual, ignore, "Ramp", 0.5f, Vector3::Down()},
        {"side of the floor", {-14.0f, -0.5f, 0.0f}, Vector3::Right(), 100.0f, usual, ignore, "Floor", 4.0f,
         Vector3::Left()},
        {"from inside the floor", {0.0f, -0.5f, 0.0f}, down, 100.0f, usual, ignore, nullptr, 0.0f, {}},
        {"no direction", above, Vector3::Zero(), 100.0f, usual, ignore, nullptr, 0.0f, {}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RaycastHit hit;
        const bool found = Physics::Raycast(c.Origin, c.Direction, hit, c.MaxDistance, c.Mask, c.Triggers);
        // An assert and not an expect: the lines below follow pointers that only a hit fills in.
        ASSERT_EQ(found, c.Expected != nullptr);
        if (!found) {
            continue;
        }
        EXPECT_EQ(hit.SceneObject->Name(), c.Expected);
        EXPECT_EQ(&hit.Collider->GetSceneObject(), hit.SceneObject);
        // The scene's colliders are static, so a hit has a collider and an object but no body.
        EXPECT_EQ(hit.Body, nullptr);
        EXPECT_NEAR(hit.Distance, c.Distance, 1e-3f);
        EXPECT_TRUE(Near(hit.Point, c.Origin + c.Direction.Normalized() * c.Distance, 1e-3f));
        EXPECT_TRUE(Near(hit.Normal, c.Normal, 1e-3f));
    }
}

TEST_F(PhysicsQueryTest, GlobalTriggerSettingDecidesForQueriesThatDoNotChoose)
{
    RaycastHit hit;
    // Set by a static call and not on the fixture's world; the destructor of PhysicsTest calls
    // Physics::ResetSettings when the test ends.
    Physics::SetQueriesHitTriggers(false);
    // With no trigger argument the global setting applies, so the ray passes the zone at 2.5 and
    // goes on to the floor.
    ASSERT_TRUE(Physics::Raycast({0.0f, 5.0f, 0.0f}, Vector3::Down(), hit));
    EXPECT_EQ(hit.SceneObject->Name(), "Floor");
    // An explicit choice wins over the global setting, which is still off.
    ASSERT_TRUE(Physics::Raycast({0.0f, 5.0f, 0.0f}, Vector3::Down(), hit, 100.0f, Physics::DefaultQueryLayers,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.SceneObject->Name(), "Zone");
}

TEST_F(PhysicsQueryTest, MissLeavesTheHitUntouched)
{
    RaycastHit hit;
    // A marker value: had the miss cleared or rewritten the hit, 42 would be gone. Nothing lies
    // above y = 5 for the ray to find.
    hit.Distance = 42.0f;
    EXPECT_FALSE(Physics::Raycast({0.0f, 5.0f, 0.0f}, Vector3::Up(), hit));
    EXPECT_EQ(hit.Distance, 42.0f);
    EXPECT_EQ(hit.Collider, nullptr);
}

TEST_F(PhysicsQueryTest, SphereCastReportsHowFarTheCentreTravelled)
{
    const auto ignore = QueryTriggerInteraction::Ignore;
    struct Case {
        std::string Name;
        Vector3 Origin;
        float Radius;
        const char* Expected;
        float Distance;
        Vector3 Point;
    };
    // Distance is the travel of the centre, while Point is on the surface touched: from y = 5 to
    // the ramp at y = 1 with radius 0.25 the centre moves 5 - 1 - 0.25 = 3.75. A sphere centred at
    // 0.3 with radius 0.5 already reaches 0.2 into the floor, and such a start is reported as a
    // miss. Triggers are ignored here because the zone would otherwise stop the first cast.
    const std::vector<Case> cases{
        // A 0.5 m ball dropped from 5 m touches the floor when its centre is at 0.5 m.
        {"floor", {0.0f, 5.0f, 0.0f}, 0.5f, "Floor", 4.5f, {0.0f, 0.0f, 0.0f}},
        {"mesh", {15.0f, 5.0f, 0.0f}, 0.25f, "Ramp", 3.75f, {15.0f, 1.0f, 0.0f}},
        {"starts touching the floor", {0.0f, 0.3f, 0.0f}, 0.5f, nullptr, 0.0f, {}},
        {"nothing below", {40.0f, 5.0f, 0.0f}, 0.5f, nullptr, 0.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RaycastHit hit;
        const bool found = Physics::SphereCast(c.Origin, c.Radius, Vector3::Down(), hit, 100.0f,
                                               Physics::DefaultQueryLayers, ignore);
        ASSERT_EQ(found, c.Expected != nullptr);
        if (found) {
            EXPECT_EQ(hit.SceneObject->Name(), c.Expected);
            EXPECT_NEAR(hit.Distance, c.Distance, 2e-3f);
            EXPECT_TRUE(Near(hit.Point, c.Point, 2e-3f));
            EXPECT_TRUE(Near(hit.Normal, Vector3::Up(), 1e-3f));
        }
    }
}

TEST_F(PhysicsQueryTest, SphereCastRadiusMustBePositive)
{
    // The capture has to exist before the call whose error it is to catch.
    engine::LogCapture log;
    RaycastHit hit;
    // The floor and the zone lie straight below, so the false comes from the radius and not from
    // an empty path.
    EXPECT_FALSE(Physics::SphereCast({0.0f, 5.0f, 0.0f}, 0.0f, Vector3::Down(), hit));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SphereCast"));
}

TEST_F(PhysicsQueryTest, QueriesJudgeBodiesByTheirCollidersAndPassOverTheAskingBody)
{
    // A kinematic crate at x = 5: its own ball (y 1.5 to 2.5, layer 0), a lid box on the
    // ignore-raycast layer (y 3.5 to 4.5) and a sensor trigger ball (y 4.7 to 5.3) on children.
    SceneObject* crate = Make("Crate", {5.0f, 2.0f, 0.0f});
    auto* body = crate->AddComponent<engine::PhysicsBody>();
    body->SetIsKinematic(true);
    AddSphere(*crate, 0.5f);
    // The lid is a collider of the crate's body but keeps its own object's layer, and the mask is
    // tested against that.
    AddBox(*Make("Lid", {5.0f, 4.0f, 0.0f}, IgnoreRaycast, &crate->GetTransform()), {1.0f, 1.0f, 1.0f});
    AddSphere(*Make("Sensor", {5.0f, 5.0f, 0.0f}, 0, &crate->GetTransform()), 0.3f)->SetIsTrigger(true);

    const auto ignore = QueryTriggerInteraction::Ignore;
    const auto collide = QueryTriggerInteraction::Collide;
    struct Case {
        std::string Name;
        std::uint32_t Mask;
        QueryTriggerInteraction Triggers;
        const engine::PhysicsBody* Ignored;
        const char* Expected;
        float RayDistance; // from y = 10
    };
    // Seen from y = 10 the tops are the sensor's at 5.3, the lid's at 4.5, the ball's at 2.5 and
    // the floor's at 0, hence 4.7, 5.5, 7.5 and 10. Passing the crate's body as Ignored drops all
    // three of its colliders, trigger included, and leaves the floor.
    const std::vector<Case> cases{
        {"the trigger first", Physics::DefaultQueryLayers, collide, nullptr, "Sensor", 4.7f},
        {"the lid's layer is left out, its body's ball is not", Physics::DefaultQueryLayers, ignore, nullptr, "Crate", 7.5f},
        {"every layer", Physics::AllLayers, ignore, nullptr, "Lid", 5.5f},
        {"asked for the crate", Physics::AllLayers, collide, body, "Floor", 10.0f},
    };
    const Vector3 above{5.0f, 10.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RaycastHit ray;
        ASSERT_TRUE(Physics::Raycast(above, Vector3::Down(), ray, 100.0f, c.Mask, c.Triggers, c.Ignored));
        EXPECT_EQ(ray.SceneObject->Name(), c.Expected);
        EXPECT_NEAR(ray.Distance, c.RayDistance, 1e-3f);
        RaycastHit sweep;
        ASSERT_TRUE(Physics::SphereCast(above, 0.1f, Vector3::Down(), sweep, 100.0f, c.Mask, c.Triggers, c.Ignored));
        EXPECT_EQ(sweep.SceneObject->Name(), c.Expected);
        // The sphere comes down on the highest point of a ball or on a flat top, so its centre
        // stops one radius short of where the ray hits: 4.6 for the sensor, for instance.
        EXPECT_NEAR(sweep.Distance, c.RayDistance - 0.1f, 2e-3f);
    }

    // From inside the crate: everything of it, or nothing of it.
    std::array<Collider*, 8> found{};
    const Vector3 inside{5.0f, 3.0f, 0.0f};
    // The sphere spans y 0.5 to 5.5: it takes in ball, lid and sensor, each counted separately
    // though they share a body, and stays clear of the floor.
    EXPECT_EQ(Physics::OverlapSphere(inside, 2.5f, found, Physics::AllLayers, collide), 3);
    EXPECT_EQ(Physics::OverlapSphere(inside, 2.5f, found, Physics::AllLayers, collide, body), 0);
    EXPECT_EQ(Physics::OverlapCapsule(inside, above, 0.5f, found, Physics::AllLayers, collide, body), 0);
}

class PhysicsOverlapTest : public chase::testing::PhysicsTest {
protected:
    // Six small balls on a ring of 1 m around (0, 5, 0), with every other one on layer 4, and one
    // 3 m away.
    PhysicsOverlapTest()
    {
        for (int i = 0; i < 6; ++i) {
            // Steps of 60 degrees, so ball 0 is at (1, 5, 0) and neighbours are 1 m apart, centre
            // to centre.
            const float angle = static_cast<float>(i) * engine::Mathf::Pi / 3.0f;
            SceneObject* ball =
                Make("Ring" + std::to_string(i), {std::cos(angle), 5.0f, std::sin(angle)}, i % 2 == 0 ? 0 : 4);
            AddSphere(*ball, 0.2f);
        }
        AddSphere(*Make("Far", {3.0f, 5.0f, 0.0f}), 0.2f);
    }

    // Larger than the eight hits that the fullest query here returns, so a count is cut short only
    // where a test passes a smaller span. Only the entries below the returned count belong to the
    // latest query.
    std::array<Collider*, 10> m_Results{};
};

TEST_F(PhysicsOverlapTest, WritesAtMostTheArraysLength)
{
    const Vector3 center{0.0f, 5.0f, 0.0f};
    // Six balls are in reach, but the result is the number written, not the number found.
    EXPECT_EQ(Physics::OverlapSphere(center, 1.5f, std::span(m_Results).first(4)), 4);
    EXPECT_EQ(Physics::OverlapSphere(center, 1.5f, m_Results), 6);
    EXPECT_EQ(Physics::OverlapSphere(center, 1.5f, m_Results, 1u << 4), 3) << "layer 4 only";
    EXPECT_EQ(Physics::OverlapSphere(center, 0.5f, m_Results), 0) << "the ring's balls are 0.8 m from the centre";
    // The ring's balls reach in to 0.8 m: a sphere of 0.79 misses them, one of 0.81 touches all.
    EXPECT_EQ(Physics::OverlapSphere(center, 0.79f, m_Results), 0);
    EXPECT_EQ(Physics::OverlapSphere(center, 0.81f, m_Results), 6);
    // An empty span is allowed and gives 0.
    EXPECT_EQ(Physics::OverlapSphere(center, 1.5f, std::span<Collider*>()), 0);
}

TEST_F(PhysicsOverlapTest, CapsuleCoversItsWholeSegment)
{
    // From ball 0 at (1, 5, 0) to the far ball at (3, 5, 0).
    const int count = Physics::OverlapCapsule({1.0f, 5.0f, 0.0f}, {3.0f, 5.0f, 0.0f}, 0.1f, m_Results);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(m_Results[static_cast<std::size_t>(i)]->GetSceneObject().Name());
    }
    // Compared in any order, since the test does not depend on the sequence in which hits are
    // written.
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("Ring0", "Far"));
}

TEST_F(PhysicsOverlapTest, FindsBodiesAndTriggersByTheirRules)
{
    SceneObject* zone = Make("Zone", {0.0f, 5.0f, 0.0f});
    AddBox(*zone, {0.2f, 0.2f, 0.2f})->SetIsTrigger(true);
    // A dynamic body beside the trigger; the ring, 0.8 m out at its nearest, stays beyond the 0.5
    // m sphere.
    MakeBall("Ball", {0.0f, 5.3f, 0.0f}, 0.1f);
    const Vector3 center{0.0f, 5.0f, 0.0f};
    EXPECT_EQ(Physics::OverlapSphere(center, 0.5f, m_Results, Physics::AllLayers, QueryTriggerInteraction::Collide), 2);
    EXPECT_EQ(Physics::OverlapSphere(center, 0.5f, m_Results, Physics::AllLayers, QueryTriggerInteraction::Ignore), 1);
    // The second query writes from the start of the array again, so its single hit is in slot 0.
    EXPECT_EQ(m_Results[0]->GetSceneObject().Name(), "Ball");
}

TEST_F(PhysicsOverlapTest, AllocatesNothing)
{
    const Vector3 center{0.0f, 5.0f, 0.0f};
    MakeQuad("Ground", {0.0f, 0.0f, 0.0f}, 10.0f);
    MakeBall("Ball", {0.0f, 5.0f, 0.0f}, 0.3f);
    // The first queries bring the new objects in.
    EXPECT_EQ(Physics::OverlapSphere(center, 1.5f, m_Results), 7);
    // The six ring balls and the one in the middle, plus the ground, which the capsule's lower end
    // at y = 0 touches. The far ball begins 2.8 m out and is missed by both queries.
    EXPECT_EQ(Physics::OverlapCapsule({0.0f, 0.0f, 0.0f}, center, 1.5f, m_Results), 8);
    // Read after the first queries, so whatever those allocate to take in the new objects is not
    // counted.
    const std::uint64_t before = chase::testing::AllocationCount();
    int found = 0;
    // The loop only sums into an int and leaves the checks until afterwards, so the queries alone
    // can raise the count.
    for (int i = 0; i < 100; ++i) {
        found += Physics::OverlapSphere(center, 1.5f, m_Results);
        found += Physics::OverlapCapsule({0.0f, 0.0f, 0.0f}, center, 1.5f, m_Results);
    }
    EXPECT_EQ(chase::testing::AllocationCount() - before, 0u);
    // Shows that the repeated queries did their full work, 1500 hits in all, and did not stay
    // allocation-free by finding nothing.
    EXPECT_EQ(found, 100 * (7 + 8)) << "the capsule also reaches the ground mesh";
}

TEST_F(PhysicsOverlapTest, QueriesWithoutAWorldLogAnError)
{
    const engine::Runtime other; // the current runtime now, and it has no physics world
    engine::LogCapture log;
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0.0f, 5.0f, 0.0f}, Vector3::Down(), hit));
    // In the fixture's own world this sphere would reach the ring at 0.8 m, so the 0 comes from
    // the lack of a world.
    EXPECT_EQ(Physics::OverlapSphere({0.0f, 5.0f, 0.0f}, 1.0f, m_Results), 0);
    // One error from each of the two queries.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "no PhysicsWorld"), 2u);
}

} // namespace
