/*
 * Checks the rules of composite and decorator nodes as a table, and the wait task by counting
 * frames. Each table row gives a tree, the result expected at each tick and the task runs expected
 * in each frame; one test plays any row, a tick to a frame. The wait tests place a scripted task
 * behind the wait and look for the frame in which it starts. Restarting is switched off
 * throughout, so that a finished tree adds nothing to the log.
 */
#include "BehaviorTestSupport.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace chase::testing {
namespace {

using engine::TaskStatus;

char Letter(TaskStatus status)
{
    return status == TaskStatus::Success ? 'S' : (status == TaskStatus::Failure ? 'F' : 'R');
}

struct NodeCase {
    const char* Name;
    // Only the root node; the test wraps it into a full document without variables.
    Json Root;
    // The root's result at each tick, one letter per frame.
    std::string Statuses;
    // The tasks' starts (+) and ends (-), frames separated by "|".
    std::string Runs;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const NodeCase& value, std::ostream* out) { *out << value.Name; }

class NodeRules : public BehaviorTest, public ::testing::WithParamInterface<NodeCase> {};

// Each tick is one frame; the tree does not restart, so a completed tree then stays quiet.
TEST_P(NodeRules, TickByTick)
{
    const NodeCase& rule = GetParam();
    engine::BehaviorTree& tree = MakeBot();
    tree.SetRestartWhenComplete(false);
    tree.SetExternalTree(Parse(Tree(rule.Root)));
    // A row with a node or field that can't be loaded stops here instead of failing later as a
    // wrong result.
    ASSERT_TRUE(tree.HasTree());

    std::string statuses;
    std::vector<std::string> runs;
    // The length of Statuses decides how many frames run: "RRS" means three.
    for (std::size_t frame = 0; frame < rule.Statuses.size(); ++frame) {
        g_Runs.clear();
        m_Runtime.RunFrame();
        // LastStatus is empty until the tree has given a result, and that counts as running.
        statuses += Letter(tree.LastStatus().value_or(TaskStatus::Running));
        runs.push_back(Joined(g_Runs));
    }
    std::string joinedRuns;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        joinedRuns += (i == 0 ? "" : " | ") + runs[i];
    }
    EXPECT_EQ(statuses, rule.Statuses);
    EXPECT_EQ(joinedRuns, rule.Runs);

    // A completed row gets one more frame, in which no task may start. Rows that end in R, such as
    // the endless repeat, have nothing to check here.
    if (rule.Statuses.back() != 'R') {
        g_Runs.clear();
        m_Runtime.RunFrame();
        EXPECT_TRUE(tree.IsComplete());
        EXPECT_TRUE(g_Runs.empty()) << Joined(g_Runs);
    }
}

// A script's number is how many ticks it runs before its result: Script("b", 1) starts in one
// frame and ends in the next. In the failing Parallel, a fails in frame 2 while b would need two
// more, so "b-" there is an abort. The repeat over "SF" gives S in its first run and F in its
// second, hence "RF". The row of empty nodes has no scripts and expects an empty log.
const NodeCase NodeCases[] = {
    {"SequenceRunsChildrenInOrderWithinATick",
     Composite("Sequence", {Script("a"), Script("b", 1), Script("c")}), "RS", "a+ a- b+ | b- c+ c-"},
    {"SequenceStopsAtTheFirstFailure", Composite("Sequence", {Script("a"), Script("b", 0, "F"), Script("c")}), "F",
     "a+ a- b+ b-"},
    {"SelectorStopsAtTheFirstSuccess", Composite("Selector", {Script("a", 0, "F"), Script("b", 1), Script("c")}),
     "RS", "a+ a- b+ | b-"},
    {"SelectorFailsWhenEveryChildFails", Composite("Selector", {Script("a", 0, "F"), Script("b", 0, "F")}), "F",
     "a+ a- b+ b-"},
    {"EmptySequenceSucceedsAndEmptySelectorFails",
     Composite("Sequence", {Composite("Sequence", {}), Decorator("Invert", Composite("Selector", {}))}), "S", ""},
    {"ParallelSucceedsWhenAllHaveAndDoesNotRerunTheDone", Composite("Parallel", {Script("a"), Script("b", 2)}), "RRS",
     "a+ a- b+ |  | b-"},
    {"ParallelFailsAtTheFirstFailureAndAbortsTheRest",
     Composite("Parallel", {Script("a", 1, "F"), Script("b", 3)}), "RF", "a+ b+ | a- b-"},
    {"RepeatRunsItsChildOncePerTick", Decorator("Repeat", Script("a"), {{"m_Count", 3}}), "RRS",
     "a+ a- | a+ a- | a+ a-"},
    {"RepeatReportsTheLastRun", Decorator("Repeat", Script("a", 0, "SF"), {{"m_Count", 2}}), "RF", "a+ a- | a+ a-"},
    {"RepeatEndsOnFailureWhenAsked",
     Decorator("Repeat", Script("a", 0, "F"), {{"m_Count", 3}, {"m_EndOnFailure", true}}), "F", "a+ a-"},
    {"RepeatForeverNeverCompletes", Decorator("Repeat", Script("a"), {{"m_RepeatForever", true}}), "RRRR",
     "a+ a- | a+ a- | a+ a- | a+ a-"},
    {"InvertTurnsSuccessIntoFailure", Decorator("Invert", Script("a", 1)), "RF", "a+ | a-"},
    {"InvertTurnsFailureIntoSuccess", Decorator("Invert", Script("a", 0, "F")), "S", "a+ a-"},
    {"UntilFailureRepeatsUntilTheChildFails", Decorator("UntilFailure", Script("a", 0, "SSF")), "RRF",
     "a+ a- | a+ a- | a+ a-"},
    {"NestedNodesCompose",
     Composite("Sequence", {Decorator("Invert", Script("a", 0, "F")),
                            Composite("Selector", {Script("b", 0, "F"), Script("c", 1)})}),
     "RS", "a+ a- b+ b- c+ | c-"},
};

// Each row's name becomes part of its test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Behavior, NodeRules, ::testing::ValuesIn(NodeCases),
                         [](const ::testing::TestParamInfo<NodeCase>& info) { return info.param.Name; });

class WaitTest : public BehaviorTest {
protected:
    // Frames run until "after" starts, counting the first frame as 1.
    int FramesUntilAfter(Json wait)
    {
        engine::BehaviorTree& tree = MakeBot();
        tree.SetRestartWhenComplete(false);
        tree.SetExternalTree(Parse(Tree(Composite("Sequence", {std::move(wait), Script("after")}))));
        // The limit is ten seconds of game time; a wait that has not ended by then gives -1, which
        // matches no expected count.
        for (int frame = 1; frame <= 600; ++frame) {
            m_Runtime.RunFrame();
            // The wait itself logs nothing, so the first entry can only be the start of "after".
            if (!g_Runs.empty()) {
                return frame;
            }
        }
        return -1;
    }
};

TEST_F(WaitTest, HalfASecondAtSixtyFramesLastsThirtyFrames)
{
    // The wait starts in frame 1 and is over in the frame whose game time is 0.5 s later.
    EXPECT_EQ(FramesUntilAfter({{"type", "Wait"}, {"m_WaitTime", 0.5}}), 31);
}

TEST_F(WaitTest, ZeroSecondsEndsInTheTickItStarts)
{
    // The sequence goes on to its next child within the same tick, so the count is 1 and not 2.
    EXPECT_EQ(FramesUntilAfter({{"type", "Wait"}, {"m_WaitTime", 0}}), 1);
}

TEST_F(WaitTest, RandomWaitDrawsItsDurationFromTheEngineGenerator)
{
    engine::Random::Seed(42);
    const float drawn = engine::Random::Range(0.2f, 0.8f);
    // Seeding again rewinds the generator, so the task's draw repeats the one above. This holds
    // only while nothing else draws a number before the wait starts.
    engine::Random::Seed(42);
    const int frames = FramesUntilAfter(
        {{"type", "Wait"}, {"m_RandomWait", true}, {"m_RandomWaitMin", 0.2}, {"m_RandomWaitMax", 0.8}});
    // A drawn 0.5 s gives 30 frames plus the starting one, 31 in all, and the whole range gives 13
    // to 49. The small subtraction keeps a product just above a whole number, such as 30.00001,
    // from being rounded up to one frame more.
    EXPECT_EQ(frames, 1 + static_cast<int>(std::ceil(drawn * 60.0f - 1e-4f)));
}

TEST_F(WaitTest, DurationCanComeFromASharedVariable)
{
    engine::BehaviorTree& tree = MakeBot();
    tree.SetRestartWhenComplete(false);
    tree.SetExternalTree(Parse(Tree(
        Composite("Sequence", {{{"type", "Wait"}, {"m_WaitTime", {{"shared", "Delay"}}}}, Script("after")}),
        {{"Delay", {{"type", "Float"}, {"value", 1.0}}}})));
    // Set before the first frame, so the wait reads 0.25 s and not the declared 1.0: 15 quiet
    // frames, then "after" in the 16th. The declared value would take 61.
    tree.SetVariable("Delay", 0.25f);
    m_Runtime.RunFrames(15);
    EXPECT_TRUE(g_Runs.empty());
    m_Runtime.RunFrame();
    EXPECT_EQ(Joined(g_Runs), "after+ after-");
}

} // namespace
} // namespace chase::testing
