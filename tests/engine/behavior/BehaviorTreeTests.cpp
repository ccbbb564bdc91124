/*
 * Follows a behavior tree component through its life: completing and restarting, being disabled,
 * deactivated, given another tree, or changed by one of its own tasks in the middle of a tick. The
 * tests run a known number of frames and compare two logs, one of task starts and ends, the other
 * of awakenings and tree ends. Installing a tree on an enabled component awakes its tasks at once,
 * while their first start waits for a frame. Several tests check the logs between the call and the
 * next frame to pin down that difference.
 */
#include "BehaviorTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace chase::testing {
namespace {

using engine::BehaviorTree;
using engine::TaskStatus;

using BehaviorTreeTest = BehaviorTest;

// Frame 1 runs a and starts b, which needs one more tick; frame 2 ends b. Frames 3 and 4 repeat
// this, without awaking the tasks again. IsComplete stays false even though the second pass has
// just finished, because a restart is due.
TEST_F(BehaviorTreeTest, ACompletedTreeRestartsFromTheRootInTheNextTick)
{
    BehaviorTree& tree = MakeBot();
    tree.SetExternalTree(Parse(Tree(Composite("Sequence", {Script("a"), Script("b", 1)}))));
    m_Runtime.RunFrames(4);
    EXPECT_EQ(Joined(g_Runs), "a+ a- b+ b- a+ a- b+ b-");
    EXPECT_EQ(Joined(g_Lifecycle), "a! b!");
    EXPECT_FALSE(tree.IsComplete());
}

TEST_F(BehaviorTreeTest, WithoutRestartACompletedTreeEndsOnceAndStaysQuietUntilEnabledAgain)
{
    BehaviorTree& tree = MakeBot();
    tree.SetRestartWhenComplete(false);
    tree.SetExternalTree(Parse(Tree(Script("a", 0, "F"))));
    m_Runtime.RunFrames(3);
    EXPECT_EQ(Joined(g_Runs), "a+ a-");
    EXPECT_EQ(Joined(g_Lifecycle), "a! a.");
    EXPECT_EQ(tree.LastStatus(), TaskStatus::Failure);

    // Disabling a tree that has already completed sends no second tree end: the one extra "a."
    // below belongs to the run after enabling.
    tree.SetEnabled(false);
    tree.SetEnabled(true);
    m_Runtime.RunFrame();
    EXPECT_EQ(Joined(g_Runs), "a+ a- a+ a-");
    EXPECT_EQ(Joined(g_Lifecycle), "a! a. a.");
}

TEST_F(BehaviorTreeTest, DisablingEndsTheRunningTasksAndEnablingRestartsFromTheRoot)
{
    BehaviorTree& tree = MakeBot();
    tree.SetExternalTree(Parse(Tree(Composite("Sequence", {Script("a"), Script("b", 10)}),
                                    {{"Count", {{"type", "Int"}, {"value", 0}}}})));
    m_Runtime.RunFrames(2);
    // Differs from the declared 0, so the last check can tell a kept variable from one that was
    // reset.
    tree.SetVariable("Count", 3);
    g_Runs.clear();
    tree.SetEnabled(false);
    // Read before any frame runs, so the running task must be ended inside SetEnabled itself. Task
    // a ended long before and gets no second "a-", yet it does hear the tree end.
    EXPECT_EQ(Joined(g_Runs), "b-");
    EXPECT_EQ(Joined(g_Lifecycle), "a! b! a. b.");

    m_Runtime.RunFrames(3);
    EXPECT_EQ(Joined(g_Runs), "b-");

    tree.SetEnabled(true);
    m_Runtime.RunFrame();
    EXPECT_EQ(Joined(g_Runs), "b- a+ a- b+");
    // The same tasks and variables: nothing is awoken again.
    EXPECT_EQ(Joined(g_Lifecycle), "a! b! a. b.");
    EXPECT_EQ(tree.GetVariable<int>("Count"), 3);
}

TEST_F(BehaviorTreeTest, DeactivatingTheObjectStopsTheTreeLikeDisabling)
{
    BehaviorTree& tree = MakeBot();
    // Ten running ticks keep the task unfinished throughout, so its "a-" can only come from the
    // deactivation.
    tree.SetExternalTree(Parse(Tree(Script("a", 10))));
    m_Runtime.RunFrame();
    tree.GetSceneObject().SetActive(false);
    m_Runtime.RunFrames(2);
    tree.GetSceneObject().SetActive(true);
    m_Runtime.RunFrame();
    EXPECT_EQ(Joined(g_Runs), "a+ a- a+");
}

TEST_F(BehaviorTreeTest, SwitchingTreesStopsTheOldOneAndKeepsVariablesBothDeclareAlike)
{
    // The two files cover each case of the switch: Kept has the same type in both, Clash changes
    // from Int to Float, and OnlyA and OnlyB are declared on one side.
    WriteFile("Trees/A", Tree(Script("a", 10), {{"Kept", {{"type", "Int"}}},
                                                {"OnlyA", {{"type", "Float"}}},
                                                {"Clash", {{"type", "Int"}}}})
                             .dump());
    WriteFile("Trees/B", Tree(Script("b", 10), {{"Kept", {{"type", "Int"}, {"value", 1}}},
                                                {"OnlyB", {{"type", "String"}, {"value", "b"}}},
                                                {"Clash", {{"type", "Float"}, {"value", 0.5}}}})
                             .dump());
    BehaviorTree& tree = MakeBot();
    ASSERT_TRUE(tree.SetExternalTree("Trees/A"));
    m_Runtime.RunFrames(2);
    tree.SetVariable("Kept", 7);
    tree.SetVariable("Clash", 3);

    ASSERT_TRUE(tree.SetExternalTree("Trees/B"));
    // All of this holds before the next frame. Kept has its runtime 7 rather than the 1 declared
    // by the new tree, while Clash drops its 3 and starts from 0.5, since the types differ.
    EXPECT_EQ(Joined(g_Runs), "a+ a-");
    EXPECT_EQ(Joined(g_Lifecycle), "a! a. b!");
    EXPECT_EQ(tree.GetVariable<int>("Kept"), 7);
    EXPECT_EQ(tree.GetVariable<std::string>("OnlyB"), "b");
    EXPECT_EQ(tree.GetVariable<float>("Clash"), 0.5f);
    EXPECT_FALSE(tree.HasVariable("OnlyA"));

    m_Runtime.RunFrame();
    EXPECT_EQ(Joined(g_Runs), "a+ a- b+");
}

TEST_F(BehaviorTreeTest, ATreeGivenWhileInactiveAwakesWhenEnabled)
{
    BehaviorTree& tree = MakeBot();
    tree.SetEnabled(false);
    tree.SetExternalTree(Parse(Tree(Script("a", 10))));
    m_Runtime.RunFrame();
    EXPECT_TRUE(g_Lifecycle.empty());
    tree.SetEnabled(true);
    // Checked before a frame runs: enabling awakes the tasks, and the frame after it starts them.
    EXPECT_EQ(Joined(g_Lifecycle), "a!");
    m_Runtime.RunFrame();
    EXPECT_EQ(Joined(g_Runs), "a+");
}

TEST_F(BehaviorTreeTest, APreparedCopyWaitsUnawokenAndIsInstalledOnlyForItsOwnAsset)
{
    const auto a = Parse(Tree(Script("a", 10)));
    const auto b = Parse(Tree(Script("b", 10)));
    BehaviorTree& tree = MakeBot();
    tree.PrepareTree(a);
    m_Runtime.RunFrame();
    EXPECT_FALSE(tree.HasTree());
    EXPECT_TRUE(g_Lifecycle.empty()) << "a prepared copy is not awoken";

    // Another asset arrives while the copy of a is waiting. It must get its own tasks, which "b+"
    // shows, and a is awoken only when it is installed itself.
    tree.SetExternalTree(b);
    m_Runtime.RunFrame();
    EXPECT_EQ(Joined(g_Runs), "b+");
    tree.SetExternalTree(a);
    EXPECT_EQ(Joined(g_Lifecycle), "b! b. a!");
    m_Runtime.RunFrame();
    EXPECT_EQ(Joined(g_Runs), "b+ b- a+");
    EXPECT_EQ(tree.ExternalTree(), a);
}

// "Hook": in its first tick, does something to its own tree.
class HookTask : public engine::Action {
public:
    // The JSON fields carry only the action's name, so the asset to switch to is passed through
    // this static. The test sets it before the frame and clears it afterwards.
    static inline std::shared_ptr<const engine::BehaviorTreeAsset> s_Next;

    void BindFields(engine::FieldBinder& fields) override { fields.Bind("m_Action", m_Action); }

protected:
    TaskStatus OnUpdate() override
    {
        if (m_Action == "disable") {
            Tree()->SetEnabled(false);
        } else if (m_Action == "destroy") {
            engine::SceneObject::DestroyImmediate(Owner());
        } else if (m_Action == "switch") {
            Tree()->SetExternalTree(s_Next);
        }
        // Reached even after the task has destroyed its owner or replaced its tree, so the task
        // object must outlive the call. Running would normally let a Parallel go on to its next
        // child, so a missing "c+" means that the change cut the walk short.
        return TaskStatus::Running;
    }

private:
    std::string m_Action;
};

struct HookCase {
    const char* Action;
    // Lifecycle after the frame in which the hook ran.
    const char* Lifecycle;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const HookCase& value, std::ostream* out) { *out << value.Action; }

// BehaviorTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class TreeChangedInsideATick : public BehaviorTest, public ::testing::WithParamInterface<HookCase> {};

TEST_P(TreeChangedInsideATick, TakesEffectWhenTheTickIsOver)
{
    engine::TaskRegistry::Register<HookTask>("Hook");
    HookTask::s_Next = Parse(Tree(Script("next", 10)));
    BehaviorTree& tree = MakeBot();
    tree.SetExternalTree(Parse(Tree(Composite(
        "Parallel", {Script("a", 10), {{"type", "Hook"}, {"m_Action", GetParam().Action}}, Script("c", 10)}))));
    m_Runtime.RunFrame();
    // The walk stops at the hook ("c" never starts); the running "a" is ended after the tick.
    EXPECT_EQ(Joined(g_Runs), "a+ a-");
    // Task c hears the tree end although it never started. After the destroy action the tree
    // reference may no longer be valid, so the checks from the frame on read only the logs.
    EXPECT_EQ(Joined(g_Lifecycle), GetParam().Lifecycle);
    m_Runtime.RunFrames(2);
    // Releases the asset, which the static would otherwise keep alive after the test.
    HookTask::s_Next.reset();
}

// The switch case ends with "next!": the new tree is awoken in the same frame, after the old one
// has been told of its end. Its start comes in a later frame, so the runs expected are the same
// for all three actions.
const HookCase HookCases[] = {
    {"disable", "a! c! a. c."},
    {"destroy", "a! c! a. c."},
    {"switch", "a! c! a. c. next!"},
};

INSTANTIATE_TEST_SUITE_P(Behavior, TreeChangedInsideATick, ::testing::ValuesIn(HookCases),
                         [](const ::testing::TestParamInfo<HookCase>& info) { return info.param.Action; });

} // namespace
} // namespace chase::testing
