/*
 * Drives agents over small generated meshes one frame at a time and checks what they report and
 * where their objects end up. A test loads a mesh, creates an agent, sets a destination and runs
 * frames; the path search happens in a frame, so path results are read only after one has run. The
 * fixture shares one runtime and navigation system between the agents of a test. The tests at the
 * end build their own runtime, to go without a navigation system or to compare two whole runs
 * position by position.
 */
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSystem.h"
#include "support/RuntimeFixture.h"

#include "NavTestScenes.h"
#include "engine/math/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::NavMesh;
using engine::NavMeshAgent;
using engine::NavMeshPathStatus;
using engine::NavMeshSource;
using engine::NavMeshSystem;
using engine::OffMeshLinkType;
using engine::SceneObject;
using engine::Vector3;

// Leaves out y, because positions are given at floor height while the agents stand on a mesh
// surface 0.1 above it.
float Horizontal(const Vector3& a, const Vector3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance)
{
    EXPECT_TRUE(engine::test::Near(actual, expected, tolerance));
}

// Activation comes last, so the position and whatever setup changes are in place before the agent
// joins the mesh. A warning about joining is therefore logged inside this call.
NavMeshAgent* MakeAgent(const char* name, const Vector3& position, const std::function<void(NavMeshAgent&)>& setup = {})
{
    SceneObject* object = SceneObject::Create(name, nullptr, false);
    object->GetTransform().SetPosition(position);
    NavMeshAgent* agent = object->AddComponent<NavMeshAgent>();
    // Calling an empty std::function throws, and the default argument is an empty one.
    if (setup) {
        setup(*agent);
    }
    object->SetActive(true);
    return agent;
}

Vector3 PositionOf(const NavMeshAgent& agent) { return agent.GetTransform().Position(); }

class NavMeshAgentTest : public chase::testing::RuntimeTest {
protected:
    void Load(const NavMeshSource& source) { ASSERT_TRUE(m_Navigation.LoadNavMesh(source)); }

    // Runs frames until `done` holds (true) or `limit` frames have run (false).
    bool RunUntil(const std::function<bool()>& done, int limit)
    {
        // The condition is tested before each frame and once more after the last, so a limit of
        // 300 means up to 301 calls. Predicates with side effects rely on this, and a condition
        // that already holds costs no frame.
        for (int i = 0; i < limit; ++i) {
            if (done()) {
                return true;
            }
            m_Runtime.RunFrame();
        }
        return done();
    }

    // The runtime is a member of the base class, so it is constructed before this system and
    // destroyed after it.
    NavMeshSystem m_Navigation{m_Runtime};
};

TEST_F(NavMeshAgentTest, WalksRoundTheWallAndStopsWithinStoppingDistance)
{
    Load(chase::testing::WallRoom());
    NavMeshAgent* agent = MakeAgent("Walker", {2.0f, 0.0f, 2.0f}, [](NavMeshAgent& a) { a.SetStoppingDistance(0.5f); });
    ASSERT_TRUE(agent->IsOnNavMesh());
    EXPECT_EQ(NavMesh::Current(), m_Navigation.Mesh());

    ASSERT_TRUE(agent->SetDestination({8.0f, 0.0f, 2.0f}));
    // Until a frame has run the search, the remaining distance is infinite, so a test for "close
    // enough" cannot succeed too early.
    EXPECT_TRUE(agent->PathPending());
    EXPECT_FALSE(agent->HasPath());
    EXPECT_EQ(agent->RemainingDistance(), std::numeric_limits<float>::infinity());
    m_Runtime.RunFrame();
    EXPECT_FALSE(agent->PathPending());
    EXPECT_TRUE(agent->HasPath());
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathComplete);
    // The straight line is only 6 m; the rest is the way round the wall.
    EXPECT_NEAR(agent->RemainingDistance(), 14.0f, 0.25f);
    // With zero tolerance: the agent reports the point as it was asked for, at y 0, not the
    // surface point at y 0.1.
    ExpectNear(agent->Destination(), {8.0f, 0.0f, 2.0f}, 0.0f);

    // 14 m at 3.5 m/s: about 4 s. The agent never cuts through the wall (x 4..6 below z 7).
    bool throughWall = false;
    const bool arrived = RunUntil(
        [&] {
            const Vector3 p = PositionOf(*agent);
            // Sampled at every check and latched, so one frame inside the wall is enough to fail.
            // The band is 0.1 wider than the wall on both sides.
            throughWall = throughWall || (p.x > 3.9f && p.x < 6.1f && p.z < 7.0f);
            // The distance alone would already hold while the agent is still braking, so the speed
            // has to have died down too.
            return agent->RemainingDistance() <= 0.5f && agent->Velocity().Magnitude() < 0.05f;
        },
        600);
    ASSERT_TRUE(arrived);
    EXPECT_FALSE(throughWall);
    const float distance = Horizontal(PositionOf(*agent), {8.0f, 0.0f, 2.0f});
    // It brakes to rest at the stopping distance (a little inside it), not at the end.
    EXPECT_LE(distance, 0.5f);
    EXPECT_GE(distance, 0.4f);
    EXPECT_NEAR(PositionOf(*agent).y, 0.1f, 0.02f);
    // Arriving does not clear the path; only the steering falls to zero.
    EXPECT_TRUE(agent->HasPath());
    EXPECT_EQ(agent->DesiredVelocity(), Vector3::Zero());
    // Turned towards where it walked (+x, last leg down towards z 2).
    EXPECT_GT((agent->GetTransform().Forward()).x, 0.0f);

    // It stays there.
    const Vector3 stopped = PositionOf(*agent);
    m_Runtime.RunFrames(30);
    EXPECT_LT(Vector3::Distance(PositionOf(*agent), stopped), 0.01f);
}

TEST_F(NavMeshAgentTest, WithPositionUpdatingOffTheObjectStaysAndTheAgentPointsTheWay)
{
    Load(chase::testing::WallRoom());
    NavMeshAgent* agent = MakeAgent("Bot", {2.0f, 0.0f, 2.0f}, [](NavMeshAgent& a) { a.SetUpdatePosition(false); });
    ASSERT_TRUE(agent->SetDestination({8.0f, 0.0f, 2.0f}));
    m_Runtime.RunFrames(2);

    // Towards the first turn at about (3.6, 7.2): direction (1.6, 5.2) / 5.44.
    const Vector3 desired = agent->DesiredVelocity();
    ASSERT_GT(desired.Magnitude(), 0.1f);
    // Normalized, this is about (0.29, 0, 0.96): mostly along +z, although the destination lies
    // along +x.
    const Vector3 expected = Vector3{1.6f, 0.0f, 5.2f}.Normalized();
    // A dot product of 0.97 allows about 14 degrees of deviation. The y part is dropped so that a
    // height difference cannot tilt the comparison.
    EXPECT_GT(Vector3::Dot(Vector3{desired.x, 0.0f, desired.z}.Normalized(), expected), 0.97f) << fmt::format("{}", desired);

    // Left alone, the simulated agent walks on but the object does not move.
    m_Runtime.RunFrames(30);
    // Exact comparison, since nothing may have written to the transform; the walking shows only in
    // NextPosition.
    EXPECT_EQ(PositionOf(*agent), (Vector3{2.0f, 0.0f, 2.0f}));
    EXPECT_GT(Horizontal(agent->NextPosition(), {2.0f, 0.0f, 2.0f}), 0.5f);

    // Pinned to the object after every frame, it stays with it and keeps pointing the way.
    for (int i = 0; i < 30; ++i) {
        m_Runtime.RunFrame();
        // Takes back the step the simulation made in this frame. The remaining distance checked
        // after the loop therefore stays near the full 14 m.
        agent->SetNextPosition(PositionOf(*agent));
        EXPECT_LT(Horizontal(agent->NextPosition(), {2.0f, 0.0f, 2.0f}), 0.01f);
    }
    EXPECT_EQ(PositionOf(*agent), (Vector3{2.0f, 0.0f, 2.0f}));
    EXPECT_NEAR(agent->RemainingDistance(), 14.0f, 0.4f);
    EXPECT_GT(Vector3::Dot(agent->DesiredVelocity().Normalized(), expected), 0.97f);
}

// The owner of a bot moves the object itself: it follows DesiredVelocity and pins the agent.
void Follow(NavMeshAgent& agent, float seconds)
{
    engine::Transform& transform = agent.GetTransform();
    // Velocity times time: at 3.5 m/s and 1/60 s the object advances about 0.058 m.
    transform.SetPosition(transform.Position() + agent.DesiredVelocity() * seconds);
    // Has to follow the move, since it pins the agent to the position just written.
    agent.SetNextPosition(transform.Position());
}

TEST_F(NavMeshAgentTest, JumpLinkWaitsUntilCompletedThenThePathGoesOn)
{
    Load(chase::testing::LinkCourse());
    NavMeshAgent* agent = MakeAgent("Jumper", {2.0f, 0.0f, 3.0f}, [](NavMeshAgent& a) {
        a.SetAutoTraverseOffMeshLink(false);
        a.SetStoppingDistance(0.2f);
    });
    ASSERT_TRUE(agent->SetDestination({20.0f, -2.0f, 3.0f}));
    m_Runtime.RunFrame();
    // Walk 5.5 to the jump at x 7.5, jump 3, walk 3 to x 13.5, drop 2.5 (1.5 across, 2 down), walk
    // 5: 19 m in all. Links count with their straight length.
    EXPECT_NEAR(agent->RemainingDistance(), 19.0f, 0.05f);
    // The next link is known as soon as the path is, while the current one becomes valid only when
    // the agent has reached it.
    ASSERT_TRUE(agent->NextOffMeshLinkData().Valid);
    EXPECT_EQ(agent->NextOffMeshLinkData().LinkType, OffMeshLinkType::JumpAcross);
    EXPECT_FALSE(agent->IsOnOffMeshLink());
    EXPECT_FALSE(agent->CurrentOffMeshLinkData().Valid);

    ASSERT_TRUE(RunUntil([&] { return agent->IsOnOffMeshLink(); }, 300));
    // Kept as a copy, because the checks below still use it after frames have run.
    const engine::OffMeshLinkData jump = agent->CurrentOffMeshLinkData();
    EXPECT_TRUE(jump.Valid);
    EXPECT_TRUE(jump.Activated);
    EXPECT_EQ(jump.LinkType, OffMeshLinkType::JumpAcross);
    EXPECT_EQ(jump.Area, NavMesh::GetAreaFromName("Jump"));
    EXPECT_EQ(jump.LinkIndex, 0);
    ExpectNear(jump.StartPosition, {7.5f, 0.1f, 3.0f}, 0.01f);
    ExpectNear(jump.EndPosition, {10.5f, 0.1f, 3.0f}, 0.01f);
    const Vector3 waiting = PositionOf(*agent);
    EXPECT_LE(Horizontal(waiting, jump.StartPosition), 0.25f);
    // What is left: to the link's end, then 3 + 2.5 + 5 m.
    EXPECT_NEAR(agent->RemainingDistance(), Vector3::Distance(waiting, jump.EndPosition) + 10.5f, 0.05f);

    // Without automatic traversal it waits there.
    m_Runtime.RunFrames(60);
    EXPECT_TRUE(agent->IsOnOffMeshLink());
    // Compared exactly: a waiting agent must not creep forward over the 60 frames.
    EXPECT_EQ(PositionOf(*agent), waiting);
    EXPECT_EQ(agent->DesiredVelocity(), Vector3::Zero());

    // Takes effect at once: without another frame the agent stands on the link's far end, 10.5 m
    // from the destination, and the drop is its next link.
    agent->CompleteOffMeshLink();
    EXPECT_FALSE(agent->IsOnOffMeshLink());
    ExpectNear(PositionOf(*agent), {10.5f, 0.1f, 3.0f}, 0.01f);
    EXPECT_TRUE(agent->HasPath());
    EXPECT_NEAR(agent->RemainingDistance(), 10.5f, 0.05f);
    ASSERT_TRUE(agent->NextOffMeshLinkData().Valid);
    EXPECT_EQ(agent->NextOffMeshLinkData().LinkType, OffMeshLinkType::DropDown);

    ASSERT_TRUE(RunUntil([&] { return agent->IsOnOffMeshLink(); }, 300));
    const engine::OffMeshLinkData drop = agent->CurrentOffMeshLinkData();
    EXPECT_EQ(drop.LinkType, OffMeshLinkType::DropDown);
    EXPECT_EQ(drop.Area, NavMesh::GetAreaFromName("Walkable"));
    // The lower floor is at -2 and the surface 0.1 above it.
    ExpectNear(drop.EndPosition, {15.0f, -1.9f, 3.0f}, 0.01f);
    agent->CompleteOffMeshLink();
    ExpectNear(PositionOf(*agent), {15.0f, -1.9f, 3.0f}, 0.01f);

    ASSERT_TRUE(RunUntil([&] { return agent->RemainingDistance() <= 0.2f; }, 300));
    // The condition holds as soon as the stopping distance is reached; these frames let the agent
    // come to rest before its position is checked.
    m_Runtime.RunFrames(30);
    EXPECT_LE(Horizontal(PositionOf(*agent), {20.0f, -1.9f, 3.0f}), 0.25f);
    EXPECT_NEAR(PositionOf(*agent).y, -1.9f, 0.02f);
}

TEST_F(NavMeshAgentTest, ADestinationMovingBeyondALinkKeepsThePathAndMovesItsEnd)
{
    Load(chase::testing::LinkCourse());
    NavMeshAgent* agent = MakeAgent("Chaser", {2.0f, 0.0f, 3.0f}, [](NavMeshAgent& a) { a.SetStoppingDistance(0.2f); });
    ASSERT_TRUE(agent->SetDestination({20.0f, -2.0f, 3.0f}));
    m_Runtime.RunFrame();
    ASSERT_TRUE(agent->NextOffMeshLinkData().Valid);
    // About 19 m, of which the last leg from the drop's end is 5 m.
    const float before = agent->RemainingDistance();

    // A chased character a little further on, on the same floor: no new search, the last leg
    // (from the drop's end) is measured anew.
    ASSERT_TRUE(agent->SetDestination({20.0f, -2.0f, 4.5f}));
    EXPECT_FALSE(agent->PathPending());
    EXPECT_TRUE(agent->HasPath());
    // sqrt(5 * 5 + 1.5 * 1.5) is about 5.22, so the total should grow by about 0.22 m. The
    // straight legs before the drop stay as they were.
    const float lastLeg = Vector3::Distance({15.0f, -1.9f, 3.0f}, {20.0f, -1.9f, 4.5f});
    EXPECT_NEAR(agent->RemainingDistance(), before + lastLeg - 5.0f, 0.05f);

    // Across both links the agent walks to where the destination is now.
    ASSERT_TRUE(RunUntil([&] { return !agent->IsOnOffMeshLink() && agent->RemainingDistance() <= 0.2f; }, 900));
    m_Runtime.RunFrames(30);
    EXPECT_LE(Horizontal(PositionOf(*agent), {20.0f, -1.9f, 4.5f}), 0.25f);
}

TEST_F(NavMeshAgentTest, WithAutomaticTraversalTheAgentCrossesLinksByItself)
{
    Load(chase::testing::LinkCourse());
    // Automatic traversal is left at its default here, which is on; the other link tests switch it
    // off when they want to complete a link by hand.
    NavMeshAgent* agent = MakeAgent("Runner", {2.0f, 0.0f, 3.0f}, [](NavMeshAgent& a) { a.SetStoppingDistance(0.2f); });
    ASSERT_TRUE(agent->SetDestination({20.0f, -2.0f, 3.0f}));
    std::vector<OffMeshLinkType> crossed;
    // Starts well above the expected 0.1, so a run in which the agent is not seen over the gap
    // fails the height check too.
    float lowestOverGap = 1.0f;
    ASSERT_TRUE(RunUntil(
        [&] {
            // An agent spends several frames on a link, so a link is noted only when its type
            // differs from the last one noted. That is enough here, as the two links have
            // different types.
            if (agent->IsOnOffMeshLink() &&
                (crossed.empty() || crossed.back() != agent->CurrentOffMeshLinkData().LinkType)) {
                crossed.push_back(agent->CurrentOffMeshLinkData().LinkType);
            }
            const Vector3 p = PositionOf(*agent);
            // Half a metre inside both ends of the jump, which spans x 7.5 to 10.5.
            if (p.x > 8.0f && p.x < 10.0f) {
                lowestOverGap = std::min(lowestOverGap, p.y);
            }
            // An agent without a path can report a distance of 0, so HasPath keeps that from
            // passing as an arrival.
            return agent->HasPath() && agent->RemainingDistance() <= 0.2f;
        },
        600));
    EXPECT_EQ(crossed, (std::vector{OffMeshLinkType::JumpAcross, OffMeshLinkType::DropDown}));
    // Over the gap it went straight across, level.
    EXPECT_NEAR(lowestOverGap, 0.1f, 0.01f);
    EXPECT_LE(Horizontal(PositionOf(*agent), {20.0f, -1.9f, 3.0f}), 0.25f);
}

// The bots' way: position updating off, the owner walks the object along DesiredVelocity, carries
// it over the link itself, completes the link on landing and warps the agent to where it landed.
TEST_F(NavMeshAgentTest, OwnerCarriesTheObjectOverTheLinkAndWarpsTheAgentOnLanding)
{
    Load(chase::testing::LinkCourse());
    NavMeshAgent* agent = MakeAgent("Bot", {2.0f, 0.0f, 3.0f}, [](NavMeshAgent& a) {
        a.SetUpdatePosition(false);
        a.SetAutoTraverseOffMeshLink(false);
    });
    const Vector3 target{20.0f, -2.0f, 3.0f};
    ASSERT_TRUE(agent->SetDestination(target));
    ASSERT_TRUE(RunUntil(
        [&] {
            // The object is moved before the link is tested, once per check, so each simulated
            // frame starts with the agent pinned to the object's new position.
            Follow(*agent, 1.0f / 60.0f);
            return agent->IsOnOffMeshLink();
        },
        300));
    // In the air over the gap, pinned to the object: the agent is where its owner says.
    const Vector3 flying{9.0f, 0.6f, 3.0f};
    agent->GetTransform().SetPosition(flying);
    agent->SetNextPosition(flying);
    // The agent is 0.5 above the surface here; the frame must not pull it back down or end the
    // link.
    m_Runtime.RunFrame();
    EXPECT_TRUE(agent->IsOnOffMeshLink());
    EXPECT_EQ(agent->NextPosition(), flying);
    // From (9, 0.6) to (10.5, 0.1) is about 1.58 m, so about 12.08 m remain.
    EXPECT_NEAR(agent->RemainingDistance(), Vector3::Distance(flying, {10.5f, 0.1f, 3.0f}) + 10.5f, 0.05f);

    // The jump lands a little short of the link's end.
    const Vector3 landing{10.8f, 0.0f, 3.2f};
    agent->GetTransform().SetPosition(landing);
    agent->CompleteOffMeshLink();
    // Has to be read before the warp, which drops the path and resets the destination with it. The
    // saved value is what the search is restarted with.
    const Vector3 destination = agent->Destination();
    ASSERT_TRUE(agent->Warp(landing));
    EXPECT_FALSE(agent->HasPath());
    EXPECT_NE(agent->Destination(), destination);
    ASSERT_TRUE(agent->SetDestination(destination));
    m_Runtime.RunFrame();
    EXPECT_TRUE(agent->HasPath());
    ExpectNear(agent->NextPosition(), {10.8f, 0.1f, 3.2f}, 0.01f);
    // About 2.71 m to the start of the drop, then 2.5 for the drop and 5 on the lower floor.
    EXPECT_NEAR(agent->RemainingDistance(), Vector3::Distance({10.8f, 0.1f, 3.2f}, {13.5f, 0.1f, 3.0f}) + 7.5f, 0.05f);
    EXPECT_EQ(agent->NextOffMeshLinkData().LinkType, OffMeshLinkType::DropDown);
    EXPECT_EQ(PositionOf(*agent), landing) << "the agent never moves the object";
}

TEST_F(NavMeshAgentTest, TwoAgentsPassingHeadOnKeepApart)
{
    Load(chase::testing::OpenFloor(20.0f, 8.0f));
    NavMeshAgent* east = MakeAgent("East", {2.0f, 0.0f, 4.0f});
    // Both walk on the line z = 4 towards each other's starting point, so without avoidance they
    // would meet in the middle.
    NavMeshAgent* west = MakeAgent("West", {18.0f, 0.0f, 4.0f});
    ASSERT_TRUE(east->SetDestination({18.0f, 0.0f, 4.0f}));
    ASSERT_TRUE(west->SetDestination({2.0f, 0.0f, 4.0f}));

    float closest = std::numeric_limits<float>::infinity();
    float swerve = 0.0f;
    for (int frame = 0; frame < 480; ++frame) {
        m_Runtime.RunFrame();
        closest = std::min(closest, Horizontal(PositionOf(*east), PositionOf(*west)));
        // Keeps the largest sideways deviation of either agent; it does not matter which of the
        // two gives way.
        swerve = std::max({swerve, std::fabs(PositionOf(*east).z - 4.0f), std::fabs(PositionOf(*west).z - 4.0f)});
    }
    // Radii 0.4 + 0.4: they may press a little into each other, never through.
    EXPECT_GE(closest, 0.7f);
    EXPECT_GT(swerve, 0.2f);
    EXPECT_LE(Horizontal(PositionOf(*east), {18.0f, 0.0f, 4.0f}), 0.3f);
    EXPECT_LE(Horizontal(PositionOf(*west), {2.0f, 0.0f, 4.0f}), 0.3f);
}

TEST_F(NavMeshAgentTest, ChaserHeadsStraightForTheAgentItChases)
{
    Load(chase::testing::OpenFloor(20.0f, 8.0f));
    // With radius 2 the avoidance has every reason to steer round the target, which is what the
    // direction check below rules out.
    NavMeshAgent* chaser = MakeAgent("Chaser", {2.0f, 0.0f, 4.0f}, [](NavMeshAgent& a) { a.SetRadius(2.0f); });
    NavMeshAgent* target = MakeAgent("Target", {9.0f, 0.0f, 4.0f});
    float closest = std::numeric_limits<float>::infinity();
    for (int frame = 0; frame < 180; ++frame) {
        // Chasing: the destination follows the target every frame.
        ASSERT_TRUE(chaser->SetDestination(PositionOf(*target)));
        m_Runtime.RunFrame();
        const Vector3 toTarget = PositionOf(*target) - PositionOf(*chaser);
        closest = std::min(closest, Horizontal(PositionOf(*chaser), PositionOf(*target)));
        const Vector3 desired = chaser->DesiredVelocity();
        // Checks only the approach within 6 m; the two start 7 m apart. A nearly zero velocity is
        // skipped because it has no useful direction to compare.
        if (chaser->RemainingDistance() < 2.0f * 2.0f + 2.0f && desired.Magnitude() > 0.1f) {
            // A cosine above 0.99 leaves about 8 degrees between the steering and the straight
            // line to the target.
            EXPECT_GT(Vector3::Dot(Vector3{desired.x, 0.0f, desired.z}.Normalized(),
                                   Vector3{toTarget.x, 0.0f, toTarget.z}.Normalized()),
                      0.99f)
                << "frame " << frame;
        }
    }
    // The crowd keeps the two 2.4 m apart (the sum of the radii), but the chaser presses on.
    EXPECT_LE(closest, 2.5f);
}

TEST_F(NavMeshAgentTest, DisablingLeavesTheMeshAndEnablingJoinsItWhereTheObjectIs)
{
    Load(chase::testing::WallRoom());
    NavMeshAgent* agent = MakeAgent("Walker", {2.0f, 0.0f, 2.0f});
    ASSERT_TRUE(agent->SetDestination({8.0f, 0.0f, 2.0f}));
    m_Runtime.RunFrames(10);
    ASSERT_TRUE(agent->HasPath());
    EXPECT_EQ(m_Navigation.AgentCount(), 1);

    agent->SetEnabled(false);
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_FALSE(agent->HasPath());
    EXPECT_EQ(m_Navigation.AgentCount(), 0);
    // While disabled the agent refuses destinations instead of storing them for later.
    EXPECT_FALSE(agent->SetDestination({8.0f, 0.0f, 2.0f}));
    const Vector3 left = PositionOf(*agent);
    m_Runtime.RunFrames(10);
    EXPECT_EQ(PositionOf(*agent), left);

    // Moved while the agent is off the mesh, to show that it rejoins at the object's present place
    // and not where it left.
    agent->GetTransform().SetPosition({8.0f, 0.0f, 8.0f});
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_EQ(m_Navigation.AgentCount(), 1);
    ExpectNear(agent->NextPosition(), {8.0f, 0.1f, 8.0f}, 0.01f);
    // The old path is gone for good; the caller has to set the destination again.
    EXPECT_FALSE(agent->HasPath());

    // Deactivating the object does the same.
    agent->GetSceneObject().SetActive(false);
    EXPECT_EQ(m_Navigation.AgentCount(), 0);
}

TEST_F(NavMeshAgentTest, StoppedAgentKeepsItsPathAndGoesOnWhenReleased)
{
    Load(chase::testing::OpenFloor(20.0f, 8.0f));
    NavMeshAgent* agent = MakeAgent("Walker", {2.0f, 0.0f, 4.0f});
    ASSERT_TRUE(agent->SetDestination({18.0f, 0.0f, 4.0f}));
    m_Runtime.RunFrames(30);
    agent->SetIsStopped(true);
    m_Runtime.RunFrames(60);
    EXPECT_TRUE(agent->HasPath());
    EXPECT_LT(agent->Velocity().Magnitude(), 0.01f);
    // The path is kept, yet the steering reads zero, so an owner who follows DesiredVelocity stops
    // as well.
    EXPECT_EQ(agent->DesiredVelocity(), Vector3::Zero());
    const Vector3 held = PositionOf(*agent);
    m_Runtime.RunFrames(10);
    EXPECT_EQ(PositionOf(*agent), held);

    agent->SetIsStopped(false);
    // No new destination is set: releasing the agent is enough to make it walk on.
    m_Runtime.RunFrames(10);
    EXPECT_GT(PositionOf(*agent).x, held.x + 0.1f);
    EXPECT_GT(agent->DesiredVelocity().x, 0.0f);
}

TEST_F(NavMeshAgentTest, WarpAndResetPath)
{
    Load(chase::testing::WallRoom());
    NavMeshAgent* agent = MakeAgent("Walker", {2.0f, 0.0f, 2.0f});
    ASSERT_TRUE(agent->SetDestination({8.0f, 0.0f, 2.0f}));
    m_Runtime.RunFrames(5);

    // The point is 0.5 above the floor; the warp puts agent and object on the surface at 0.1.
    ASSERT_TRUE(agent->Warp({8.0f, 0.5f, 8.0f}));
    ExpectNear(PositionOf(*agent), {8.0f, 0.1f, 8.0f}, 0.01f);
    EXPECT_FALSE(agent->HasPath());
    // After a warp the destination is the agent's own position, so the earlier goal cannot be read
    // back.
    EXPECT_EQ(agent->Destination(), agent->NextPosition());
    // Too far from any surface: the warp fails and leaves the position alone.
    EXPECT_FALSE(agent->Warp({40.0f, 0.0f, 40.0f}));
    ExpectNear(PositionOf(*agent), {8.0f, 0.1f, 8.0f}, 0.01f);

    ASSERT_TRUE(agent->SetDestination({2.0f, 0.0f, 8.0f}));
    m_Runtime.RunFrames(5);
    agent->ResetPath();
    EXPECT_FALSE(agent->HasPath());
    // Without a path the distance is 0, unlike the infinity reported while a search is pending.
    EXPECT_EQ(agent->RemainingDistance(), 0.0f);
    m_Runtime.RunFrames(60);
    EXPECT_LT(agent->Velocity().Magnitude(), 0.01f);
}

TEST_F(NavMeshAgentTest, DestinationsThatCannotBeReached)
{
    Load(chase::testing::LinkCourse());
    NavMeshAgent* agent = MakeAgent("Walker", {20.0f, -2.0f, 3.0f});
    // Off the mesh: refused.
    EXPECT_FALSE(agent->SetDestination({20.0f, -2.0f, 30.0f}));
    EXPECT_FALSE(agent->PathPending());
    // Up the one-way drop: the path ends nearest to it.
    ASSERT_TRUE(agent->SetDestination({2.0f, 0.0f, 3.0f}));
    m_Runtime.RunFrame();
    // The request itself is accepted; only the status tells that the path stops short. The
    // remaining distance then stays finite.
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathPartial);
    EXPECT_TRUE(std::isfinite(agent->RemainingDistance()));

    // An agent off the mesh can ask for nothing.
    NavMeshAgent* lost = MakeAgent("Lost", {50.0f, 0.0f, 50.0f});
    EXPECT_FALSE(lost->IsOnNavMesh());
    EXPECT_FALSE(lost->SetDestination({2.0f, 0.0f, 3.0f}));
    // Brought near the surface (pinned there) it is on the mesh again.
    lost->SetUpdatePosition(false);
    // Setting the position of a lost agent also tries to join it to the mesh, without a frame or a
    // new activation.
    lost->SetNextPosition({4.0f, 0.0f, 3.0f});
    EXPECT_TRUE(lost->IsOnNavMesh());
    EXPECT_TRUE(lost->SetDestination({2.0f, 0.0f, 3.0f}));
}

TEST_F(NavMeshAgentTest, MisuseIsLoggedAndIgnored)
{
    Load(chase::testing::WallRoom());
    NavMeshAgent* agent = MakeAgent("Walker", {2.0f, 0.0f, 2.0f});
    // Created after the agent, so it holds only what the calls below log.
    LogCapture log;
    agent->CompleteOffMeshLink();
    agent->ActivateCurrentOffMeshLink(false);
    EXPECT_EQ(log.Count(LogLevel::Error, "on no link"), 2u);

    // One row per setter: a call with a bad value, the getter to read it back, and the default
    // that must survive, since this agent was made without setup.
    struct Setting {
        const char* Name;
        std::function<void()> Set;
        std::function<float()> Get;
        float Kept;
    };
    // The NaN row matters because a check such as value < 0 is false for NaN. A radius of 0 is
    // refused, while 0 is the valid default of the stopping distance.
    const Setting settings[] = {
        {"speed", [&] { agent->SetSpeed(-1.0f); }, [&] { return agent->Speed(); }, 3.5f},
        {"acceleration", [&] { agent->SetAcceleration(std::nanf("")); }, [&] { return agent->Acceleration(); }, 8.0f},
        {"angular speed", [&] { agent->SetAngularSpeed(-5.0f); }, [&] { return agent->AngularSpeed(); }, 120.0f},
        {"stopping distance", [&] { agent->SetStoppingDistance(-0.1f); }, [&] { return agent->StoppingDistance(); },
         0.0f},
        {"radius", [&] { agent->SetRadius(0.0f); }, [&] { return agent->Radius(); }, 0.4f},
        {"height", [&] { agent->SetHeight(-1.0f); }, [&] { return agent->Height(); }, 1.8f},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.Name);
        // Without clearing, the message of an earlier row would satisfy the check for this one.
        log.Clear();
        setting.Set();
        EXPECT_TRUE(log.Contains(LogLevel::Error, "refused"));
        EXPECT_EQ(setting.Get(), setting.Kept);
    }

    // Wider than the crowd allows: cut to the limit.
    log.Clear();
    // Unlike the values above, this one is not refused: 3 becomes the limit of 2, with an error
    // logged.
    agent->SetRadius(3.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "larger than the crowd allows"));
    EXPECT_EQ(agent->Radius(), 2.0f);

    log.Clear();
    EXPECT_FALSE(agent->SetDestination({std::numeric_limits<float>::infinity(), 0.0f, 0.0f}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "must be finite"));
}

TEST_F(NavMeshAgentTest, ANewMeshTakesTheAgentsAlongWithoutTheirPaths)
{
    Load(chase::testing::WallRoom());
    NavMeshAgent* agent = MakeAgent("Walker", {2.0f, 0.0f, 2.0f});
    ASSERT_TRUE(agent->SetDestination({8.0f, 0.0f, 2.0f}));
    m_Runtime.RunFrame();

    m_Navigation.SetNavMesh(nullptr);
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_FALSE(agent->HasPath());
    EXPECT_EQ(NavMesh::Current(), nullptr);
    // A frame without a mesh has to run while the agent still exists.
    m_Runtime.RunFrame();

    Load(chase::testing::OpenFloor(20.0f, 8.0f));
    // The agent rejoins through the loading alone; nobody enables it again or warps it.
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_TRUE(agent->SetDestination({8.0f, 0.0f, 2.0f}));
}

TEST(NavMeshAgentWithoutSystem, StaysOffTheMeshWithOneWarning)
{
    engine::StartupHooks::RunAll();
    engine::Runtime runtime{engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0}};
    // Has to exist before the agent, whose activation is the first attempt to join.
    LogCapture log;
    NavMeshAgent* agent = MakeAgent("Walker", {2.0f, 0.0f, 2.0f});
    agent->SetEnabled(false);
    // A second attempt to join, which must not log the warning again.
    agent->SetEnabled(true);
    EXPECT_EQ(log.Count(LogLevel::Warning, "no NavMeshSystem"), 1u);
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({3.0f, 0.0f, 3.0f}));
    runtime.RunFrames(3);
}

// Two agents crossing the link course and each other, in a fresh engine each time.
std::vector<Vector3> RunCrossingScenario()
{
    engine::StartupHooks::RunAll();
    // The fixed step makes every frame last 1/60 s of simulated time, whatever the machine's
    // speed; two runs could not be compared exactly otherwise.
    engine::Runtime runtime{engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0}};
    NavMeshSystem navigation{runtime};
    navigation.LoadNavMesh(chase::testing::LinkCourse());
    NavMeshAgent* a = MakeAgent("A", {2.0f, 0.0f, 2.0f});
    // B starts on the platform between the two links and heads back over the jump, against A's
    // direction.
    NavMeshAgent* b = MakeAgent("B", {12.0f, 0.0f, 4.0f});
    a->SetDestination({20.0f, -2.0f, 3.0f});
    b->SetDestination({1.0f, 0.0f, 3.0f});
    std::vector<Vector3> trace;
    for (int frame = 0; frame < 400; ++frame) {
        runtime.RunFrame();
        // A and B alternate, so even samples belong to A and the last two are their final
        // positions.
        trace.push_back(PositionOf(*a));
        trace.push_back(PositionOf(*b));
    }
    return trace;
}

TEST(NavMeshAgentDeterminism, SameScenarioSamePositionsFrameByFrame)
{
    const std::vector<Vector3> first = RunCrossingScenario();
    // The first runtime and its navigation system are gone when the call returns, so nothing
    // carries over into this run.
    const std::vector<Vector3> second = RunCrossingScenario();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Compared exactly, and ASSERT stops at the first sample that differs, which points to the
        // frame where the runs part.
        ASSERT_EQ(first[i], second[i]) << "sample " << i;
    }
    // And they did get somewhere: A over both links, B back over the gap.
    EXPECT_NEAR(first[first.size() - 2].y, -1.9f, 0.02f);
    EXPECT_LT(first.back().x, 8.0f);
}

// Agents joining one after another on a floor with two walls while the earlier ones walk across
// it (one leaves on the way, freeing its place); every position of every frame.
std::vector<Vector3> RunJoiningScenario(int initialRoom)
{
    engine::StartupHooks::RunAll();
    engine::Runtime runtime{engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0}};
    // Only the initial room differs between the runs; the upper limit stays at 64, so all 40
    // agents fit either way.
    NavMeshSystem navigation{runtime, {.MaxAgents = 64, .InitialAgentRoom = initialRoom}};
    NavMeshSource floor = chase::testing::OpenFloor(30.0f, 30.0f);
    floor.AddBox({9.0f, 0.0f, 8.0f}, {11.0f, 1.5f, 22.0f});
    floor.AddBox({19.0f, 0.0f, 8.0f}, {21.0f, 1.5f, 22.0f});
    navigation.LoadNavMesh(floor);
    std::vector<NavMeshAgent*> agents;
    std::vector<Vector3> trace;
    for (int frame = 0; frame < 240; ++frame) {
        // One agent joins every fourth frame, the last of the 40 in frame 156.
        if (frame % 4 == 0 && agents.size() < 40) {
            // Agent 9 has row 1 and column 1: it starts at (5, 4.5) and heads for (25, 24.5), the
            // mirrored place on the far side, so the paths cross.
            const float row = static_cast<float>(agents.size() % 8);
            const float column = static_cast<float>(agents.size() / 8);
            NavMeshAgent* agent = MakeAgent("Walker", {2.0f + 3.0f * row, 0.0f, 2.0f + 2.5f * column});
            agent->SetDestination({28.0f - 3.0f * row, 0.0f, 27.0f - 2.5f * column});
            agents.push_back(agent);
        }
        // Eight agents have joined by now, so index 2 exists; the next one joins in frame 32 and
        // finds a free place.
        if (frame == 30) {
            agents[2]->SetEnabled(false);
        }
        runtime.RunFrame();
        // The disabled agent is still recorded, so a frame adds as many samples as agents were
        // created. The last 40 samples are the final frame, with agent 0 first.
        for (const NavMeshAgent* agent : agents) {
            trace.push_back(PositionOf(*agent));
        }
    }
    EXPECT_EQ(navigation.AgentCount(), 39);
    return trace;
}

TEST(NavMeshAgentDeterminism, AGrowingCrowdMovesItsAgentsAsARoomyOneWould)
{
    const std::vector<Vector3> roomy = RunJoiningScenario(64);
    // Starting with room for one agent, the crowd has to grow while others are walking; growth
    // must not change a single position.
    const std::vector<Vector3> growing = RunJoiningScenario(1);
    ASSERT_EQ(roomy.size(), growing.size());
    for (std::size_t i = 0; i < roomy.size(); ++i) {
        ASSERT_EQ(roomy[i], growing[i]) << "sample " << i;
    }
    // They walked, and met on the way.
    EXPECT_GT(Vector3::Distance(roomy[0], roomy[roomy.size() - 40]), 5.0f);
}

} // namespace
