// Conditional aborts of sequences, and the movement tasks on a real navigation mesh: a 20 x 20 m
// floor, an agent that moves its own object (position updating on), waypoints as scene objects.
#include "BehaviorTestSupport.h"

#include "engine/behavior/Condition.h"
#include "engine/behavior/PatrolTask.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace chase::testing {
namespace {

using engine::TaskStatus;
using engine::Vector3;

// "Check": a condition that reports m_Ok; "c+" started, "c?" updated, "c-" ended.
class CheckTask : public engine::Condition {
public:
    // Bound as a shared value, so the JSON can name a variable and SetVariable can change the
    // answer between two ticks.
    void BindFields(engine::FieldBinder& fields) override { fields.Bind("m_Ok", m_Ok); }

protected:
    void OnStart() override { g_Runs.push_back("c+"); }
    TaskStatus OnUpdate() override
    {
        // Logged on each update, unlike the script task, which makes a recheck visible even when
        // the condition is not started again.
        g_Runs.push_back("c?");
        return m_Ok.Get() ? TaskStatus::Success : TaskStatus::Failure;
    }
    void OnEnd() override { g_Runs.push_back("c-"); }

private:
    engine::SharedBool m_Ok{true};
};

class ConditionalAbortTest : public BehaviorTest {
protected:
    ConditionalAbortTest() { engine::TaskRegistry::Register<CheckTask>("Check"); }

    // Per frame, the runs of that frame, and the root's status after the last one.
    std::string Frames(engine::BehaviorTree& tree, int frames, int failFromFrame)
    {
        std::string text;
        for (int frame = 1; frame <= frames; ++frame) {
            // Frames count from 1, and the variable changes before that frame's tick. It is not
            // set back, so the condition fails from this frame on.
            if (frame == failFromFrame) {
                tree.SetVariable("Ok", false);
            }
            g_Runs.clear();
            m_Runtime.RunFrame();
            // A frame in which nothing was logged leaves an empty place between the bars, as in
            // "a+ |  | ".
            text += (frame == 1 ? "" : " | ") + Joined(g_Runs);
        }
        return text;
    }

    static Json CheckedSequence(const char* abortType)
    {
        // The script needs ten ticks, far more than the tests run, so it is still running when the
        // condition changes.
        Json sequence = Composite("Sequence", {{{"type", "Check"}, {"m_Ok", {{"shared", "Ok"}}}}, Script("a", 10)});
        sequence["m_AbortType"] = abortType;
        return Tree(sequence, {{"Ok", {{"type", "Bool"}, {"value", true}}}});
    }
};

TEST_F(ConditionalAbortTest, ASelfAbortingSequenceRechecksItsConditionsEveryTickWithoutRestartingThem)
{
    engine::BehaviorTree& tree = MakeBot();
    tree.SetRestartWhenComplete(false);
    tree.SetExternalTree(Parse(CheckedSequence("Self")));
    // Frame 1 runs the condition in full and starts a. Frame 2 only updates the condition, with no
    // second "c+" or "c-". In frame 3 the update fails and a is ended in the same tick.
    EXPECT_EQ(Frames(tree, 3, 3), "c+ c? c- a+ | c? | c? a-");
    EXPECT_EQ(tree.LastStatus(), TaskStatus::Failure) << "the failed condition fails the sequence in that tick";
}

TEST_F(ConditionalAbortTest, WithoutAbortsAConditionIsCheckedOncePerRun)
{
    engine::BehaviorTree& tree = MakeBot();
    tree.SetExternalTree(Parse(CheckedSequence("None")));
    // The variable turns false in frame 2, but the condition has already succeeded in this run, so
    // nothing asks it again and a keeps running.
    EXPECT_EQ(Frames(tree, 3, 2), "c+ c? c- a+ |  | ");
    EXPECT_EQ(tree.LastStatus(), TaskStatus::Running);
}

// A value that is not known makes Parse return null; it is not treated as "None".
TEST_F(ConditionalAbortTest, AnUnknownAbortTypeFailsTheLoad)
{
    const engine::LogCapture log;
    EXPECT_EQ(Parse(CheckedSequence("LowerPriority")), nullptr);
}

// Waypoints W0 (2, 2), W1 (18, 2), W2 (10, 18) on a 20 x 20 m floor; the walker starts at
// (16, 4), nearest to W1.
class PatrolTest : public BehaviorTest {
protected:
    PatrolTest()
    {
        engine::RegisterMovementTasks();
        engine::TaskRegistry::Register<CheckTask>("Check");
        engine::NavMeshSource floor;
        floor.AddFloor(0.0f, 0.0f, 20.0f, 20.0f, 0.0f);
        // EXPECT rather than ASSERT, because the fatal form returns from the function and can't be
        // used in a constructor.
        EXPECT_TRUE(m_Navigation.LoadNavMesh(floor));
        const Vector3 places[] = {{2, 0, 2}, {18, 0, 2}, {10, 0, 18}};
        for (const Vector3& place : places) {
            engine::SceneObject* waypoint = engine::SceneObject::Create("Waypoint");
            waypoint->GetTransform().SetPosition(place);
            // The list index is what Arrivals reports, so the order of the places decides the
            // numbers in the tests. The handle gives null from Get() once its object is destroyed.
            m_Waypoints.emplace_back(waypoint);
        }
    }

    // A walker running Patrol with the given fields; guarded, under a self-aborting sequence
    // whose "Check" reads the variable "Ok".
    engine::BehaviorTree& MakeWalker(Json patrol, bool updateRotation = true, bool guarded = false)
    {
        engine::BehaviorTree& tree = MakeBot("Walker");
        // About 2.8 m from W1, against 14.1 m from W0 and 15.2 m from W2, so the nearest waypoint
        // is not the first in the list.
        tree.GetTransform().SetPosition({16, 0, 4});
        m_Agent = tree.GetSceneObject().AddComponent<engine::NavMeshAgent>();
        // The agent's own setting, which the patrol may override while it runs and has to give
        // back when it ends.
        m_Agent->SetUpdateRotation(updateRotation);
        patrol["type"] = "Patrol";
        // Scene objects can't be written in JSON, so the list comes in through a shared variable.
        patrol["m_Waypoints"] = {{"shared", "Waypoints"}};
        Json root = patrol;
        if (guarded) {
            root = Composite("Sequence", {{{"type", "Check"}, {"m_Ok", {{"shared", "Ok"}}}}, patrol});
            root["m_AbortType"] = "Self";
        }
        tree.SetExternalTree(Parse(Tree(root, {{"Waypoints", {{"type", "SceneObjectList"}}},
                                               {"Ok", {{"type", "Bool"}, {"value", true}}}})));
        // Comes after the tree, which declares the variable, and before the first frame, so the
        // patrol already finds the list when it starts.
        tree.SetVariable("Waypoints", m_Waypoints);
        return tree;
    }

    // The waypoints reached, in order, as indices; each reached again only after another.
    std::vector<int> Arrivals(const engine::BehaviorTree& walker, std::size_t count, int frameLimit = 60 * 60)
    {
        std::vector<int> arrivals;
        // The default limit is 3600 frames, one minute of game time at 60 frames a second. If the
        // walker gets stuck, the list comes back short and the caller's comparison fails instead
        // of looping forever.
        for (int frame = 0; frame < frameLimit && arrivals.size() < count; ++frame) {
            m_Runtime.RunFrame();
            const Vector3 at = walker.GetTransform().Position();
            for (int i = 0; i < static_cast<int>(m_Waypoints.size()); ++i) {
                const engine::SceneObject* waypoint = m_Waypoints[i].Get();
                // Only the distance in the x-z plane counts, so a difference in height does not
                // matter. A destroyed waypoint is skipped but keeps its index.
                const bool here = waypoint != nullptr &&
                                  std::hypot(waypoint->GetTransform().Position().x - at.x,
                                             waypoint->GetTransform().Position().z - at.z) < 0.3f;
                // The walker is within 0.3 m for several frames; they make one entry, and the same
                // index is added again only after another one.
                if (here && (arrivals.empty() || arrivals.back() != i)) {
                    arrivals.push_back(i);
                }
            }
        }
        return arrivals;
    }

    engine::NavMeshSystem m_Navigation{m_Runtime};
    engine::SceneObjectList m_Waypoints;
    // Belongs to the walker made last and is not owned here. It is null before MakeWalker and must
    // not be used once that walker is destroyed.
    engine::NavMeshAgent* m_Agent = nullptr;
};

TEST_F(PatrolTest, StartsAtTheNearestWaypointAndGoesOnInListOrder)
{
    const engine::BehaviorTree& walker = MakeWalker(Json::object());
    // W1 is the nearest, W2 follows it, and after the end of the list the patrol wraps round to W0
    // and comes back to W1.
    EXPECT_EQ(Arrivals(walker, 4), (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(PatrolTest, SkipsAWaypointWhoseObjectIsGone)
{
    const engine::BehaviorTree& walker = MakeWalker(Json::object());
    // Lets the patrol start towards W1 first, so W2 disappears during the run. Its entry stays in
    // the list, and the walk must go from 1 past 2 to 0.
    m_Runtime.RunFrame();
    engine::SceneObject::DestroyImmediate(m_Waypoints[2].Get());
    EXPECT_EQ(Arrivals(walker, 3), (std::vector<int>{1, 0, 1}));
}

TEST_F(PatrolTest, ARandomPatrolNeverPicksTheWaypointItStandsAt)
{
    // A fixed seed makes the picks the same in each run of the test.
    engine::Random::Seed(21);
    const engine::BehaviorTree& walker = MakeWalker({{"m_RandomPatrol", true}});
    const std::vector<int> arrivals = Arrivals(walker, 6);
    // Arrivals leaves out immediate repeats, so a walker that kept choosing the place it stands at
    // would show up here as too short a list.
    ASSERT_EQ(arrivals.size(), 6u);
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        EXPECT_NE(arrivals[i], arrivals[i - 1]);
    }
}

TEST_F(PatrolTest, FailsWithoutWaypoints)
{
    engine::BehaviorTree& walker = MakeWalker(Json::object());
    // Replaces the list that MakeWalker filled in, before the patrol has run for the first time.
    walker.SetVariable("Waypoints", engine::SceneObjectList{});
    m_Runtime.RunFrames(2);
    EXPECT_EQ(walker.LastStatus(), TaskStatus::Failure);
}

TEST_F(PatrolTest, TheMovementBaseSetsUpTheAgentForARunAndStopsItAfterwards)
{
    // The run ends when the guard fails (the tree goes on); with the stop-on-end flag the agent is
    // stopped, without it only the rotation updating is given back. A tree that stops running as
    // a whole stops the agent either way.
    struct Case {
        bool StopOnTaskEnd;
        bool StoppedAfterTheRun;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.StopOnTaskEnd);
        // The agent's own rotation updating is off and the walker is guarded, so the value seen
        // during the run differs from the one before and after it.
        engine::BehaviorTree& walker = MakeWalker(
            {{"m_Speed", 6.0}, {"m_AngularSpeed", 200.0}, {"m_StopOnTaskEnd", c.StopOnTaskEnd}}, false, true);
        m_Runtime.RunFrames(3);
        EXPECT_EQ(m_Agent->Speed(), 6.0f);
        EXPECT_EQ(m_Agent->AngularSpeed(), 200.0f);
        EXPECT_TRUE(m_Agent->UpdateRotation()) << "the task's rotation updating while it runs";
        EXPECT_FALSE(m_Agent->IsStopped());
        // Shows that the agent was really on its way, without which the stop checks below would
        // prove little.
        ASSERT_TRUE(m_Agent->HasPath());

        walker.SetVariable("Ok", false);
        // One frame is enough: the self-aborting sequence rechecks its condition and ends the
        // patrol in the same tick.
        m_Runtime.RunFrame();
        EXPECT_FALSE(m_Agent->UpdateRotation()) << "the agent's own setting is back";
        EXPECT_EQ(m_Agent->IsStopped(), c.StoppedAfterTheRun);

        // In the second case this is what stops the agent, as the end of the task left it moving.
        walker.SetEnabled(false);
        EXPECT_TRUE(m_Agent->IsStopped());
        // Clears the way for the next round, which makes a new walker and points m_Agent at it.
        engine::SceneObject::DestroyImmediate(&walker.GetSceneObject());
    }
}

} // namespace
} // namespace chase::testing
