/*
 * Runs behavior trees built from small JSON nodes for a few frames and judges them by the
 * variables they leave behind. Helpers compose the nodes, the fixture supplies bots and the
 * runtime, and values travel through two stores: the variables declared by one tree, and the
 * globals reached through static calls. The tests change a store from outside, run some frames,
 * then read the outcome. Wrong names and wrong kinds are checked twice, by the error they log and
 * by the empty value they give.
 */
#include "BehaviorTestSupport.h"

#include "engine/behavior/GlobalVariables.h"
#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"

#include <gtest/gtest.h>

namespace chase::testing {
namespace {

using engine::GlobalVariables;
using engine::LogCapture;
using engine::LogLevel;
using engine::SceneObject;
using engine::SceneObjectList;
using engine::Vector3;
using engine::WeakHandle;

// A node that writes value plus add to its result. The value may be a literal or a reference made
// by Shared or Global: Add(7, 2, Shared("Out")) leaves 9 in Out.
Json Add(Json value, int add, Json result)
{
    return {{"type", "Add"}, {"m_Value", std::move(value)}, {"m_Add", add}, {"m_Result", std::move(result)}};
}

// A field written as such an object is tied to the named variable, whereas a bare number such as 7
// belongs to the node itself.
Json Shared(const std::string& name) { return {{"shared", name}}; }
Json Global(const std::string& name) { return {{"global", name}}; }
Json Declare(const std::string& type) { return {{"type", type}}; }

// Starts the child again whenever it finishes, which for an Add comes to one pass a frame: three
// frames add three times.
Json Forever(Json child) { return Decorator("Repeat", std::move(child), {{"m_RepeatForever", true}}); }

using VariableTest = BehaviorTest;

// Count starts at its declared 5 and gains 1 in each of three frames, giving 8. The 100 set from
// outside replaces that, so the next pass gives 101.
TEST_F(VariableTest, TasksAndTheComponentShareTreeVariables)
{
    engine::BehaviorTree& tree = MakeBot();
    tree.SetExternalTree(Parse(Tree(Forever(Add(Shared("Count"), 1, Shared("Count"))),
                                    {{"Count", {{"type", "Int"}, {"value", 5}}}})));
    m_Runtime.RunFrames(3);
    EXPECT_EQ(tree.GetVariable<int>("Count"), 8);
    tree.SetVariable("Count", 100);
    m_Runtime.RunFrame();
    EXPECT_EQ(tree.GetVariable<int>("Count"), 101);
}

TEST_F(VariableTest, ALiteralFieldKeepsItsOwnValue)
{
    engine::BehaviorTree& tree = MakeBot();
    tree.SetExternalTree(Parse(Tree(Add(7, 2, Shared("Out")), {{"Out", Declare("Int")}})));
    m_Runtime.RunFrames(2);
    EXPECT_EQ(tree.GetVariable<int>("Out"), 9);
}

// Both bots use one parsed asset, so a count kept in the asset would be raised by both. Count is
// declared without a value and starts at 0: two frames give 2 in the first tree and 50 + 2 in the
// second.
TEST_F(VariableTest, EachTreeCopyHasItsOwnVariables)
{
    const auto asset = Parse(Tree(Forever(Add(Shared("Count"), 1, Shared("Count"))), {{"Count", Declare("Int")}}));
    engine::BehaviorTree& first = MakeBot("First");
    engine::BehaviorTree& second = MakeBot("Second");
    first.SetExternalTree(asset);
    second.SetExternalTree(asset);
    second.SetVariable("Count", 50);
    m_Runtime.RunFrames(2);
    EXPECT_EQ(first.GetVariable<int>("Count"), 2);
    EXPECT_EQ(second.GetVariable<int>("Count"), 52);
}

TEST_F(VariableTest, TasksReadAndWriteGlobalsWhichAStartupResetClears)
{
    GlobalVariables::Set("Score", 40);
    engine::BehaviorTree& tree = MakeBot();
    // Both children run in the same frame, in order: the first writes 40 + 2 back to Score, and
    // the second must already read that 42 to copy it.
    tree.SetExternalTree(Parse(Tree(Composite("Sequence", {Add(Global("Score"), 2, Global("Score")),
                                                           Add(Global("Score"), 0, Global("Copy"))}))));
    m_Runtime.RunFrame();
    EXPECT_EQ(GlobalVariables::Get<int>("Score"), 42);
    // Writing a global that does not exist creates it.
    EXPECT_EQ(GlobalVariables::Get<int>("Copy"), 42);

    engine::StartupHooks::RunAll();
    EXPECT_FALSE(GlobalVariables::Has("Score"));
    EXPECT_EQ(GlobalVariables::Count(), 0);
}

TEST_F(VariableTest, AMissingOrMistypedGlobalReadsEmptyAndIsLoggedOnce)
{
    GlobalVariables::Set("Speed", 1.5f);
    engine::BehaviorTree& tree = MakeBot();
    // Neither bad read stops the sequence. An unusable global counts as 0, so the sums are 0 + 2
    // and 0 + 3.
    tree.SetExternalTree(Parse(Tree(Composite("Sequence", {Add(Global("Nowhere"), 2, Shared("A")),
                                                           Add(Global("Speed"), 3, Shared("B"))}),
                                    {{"A", Declare("Int")}, {"B", Declare("Int")}})));
    // The errors come from running the tasks, not from setting the tree, so the capture can start
    // this late.
    LogCapture log;
    m_Runtime.RunFrames(3);
    EXPECT_EQ(tree.GetVariable<int>("A"), 2);
    EXPECT_EQ(tree.GetVariable<int>("B"), 3);
    EXPECT_EQ(log.Count(LogLevel::Error, "\"Nowhere\" does not exist"), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "\"Speed\" holds Float, not Int"), 1u);
    // A global keeps its first kind.
    EXPECT_FALSE(GlobalVariables::Set("Speed", 2));
    // The refused write leaves the float as it was, and reading it as an int yields 0, not a
    // converted 1.
    EXPECT_EQ(GlobalVariables::Get<float>("Speed"), 1.5f);
    EXPECT_EQ(GlobalVariables::Get<int>("Speed"), 0);
}

// No frame runs in this test: the variables can be reached as soon as the tree is set.
TEST_F(VariableTest, ComponentAccessToAMissingOrMistypedVariableIsLoggedAndIgnored)
{
    engine::BehaviorTree& tree = MakeBot();
    tree.SetExternalTree(Parse(Tree(Script("a", 100), {{"Count", {{"type", "Int"}, {"value", 4}}}})));
    LogCapture log;
    EXPECT_EQ(tree.GetVariable<int>("Nope"), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Nope\""));
    EXPECT_EQ(tree.GetVariable<float>("Count"), 0.0f);
    EXPECT_FALSE(tree.SetVariable("Count", 2.0f));
    EXPECT_FALSE(tree.SetVariable("Nope", 2));
    // One from the float read and one from the float write of Count.
    EXPECT_EQ(log.Count(LogLevel::Error, "holds Int"), 2u);
    EXPECT_EQ(tree.GetVariable<int>("Count"), 4);
}

TEST_F(VariableTest, EveryKindKeepsItsValueAndSceneObjectsReadEmptyOnceDestroyed)
{
    engine::BehaviorTree& tree = MakeBot();
    tree.SetExternalTree(Parse(Tree(Script("a", 100), {{"Speed", {{"type", "Float"}, {"value", 3.5}}},
                                                       {"Name", {{"type", "String"}, {"value", "bot"}}},
                                                       {"Home", {{"type", "Vector3"}, {"value", {1, 2, 3}}}},
                                                       {"Alert", {{"type", "Bool"}, {"value", true}}},
                                                       {"Target", Declare("SceneObject")},
                                                       {"Waypoints", Declare("SceneObjectList")}})));
    EXPECT_EQ(tree.GetVariable<float>("Speed"), 3.5f);
    EXPECT_EQ(tree.GetVariable<std::string>("Name"), "bot");
    EXPECT_EQ(tree.GetVariable<Vector3>("Home"), Vector3(1, 2, 3));
    EXPECT_TRUE(tree.GetVariable<bool>("Alert"));
    EXPECT_FALSE(tree.GetVariable<WeakHandle<SceneObject>>("Target"));

    SceneObject* first = SceneObject::Create("Waypoint 1");
    SceneObject* second = SceneObject::Create("Waypoint 2");
    EXPECT_TRUE(tree.SetVariable("Waypoints", SceneObjectList{first, second}));
    EXPECT_TRUE(tree.SetVariable("Target", WeakHandle<SceneObject>(second)));
    // Destroys at once instead of at the end of a frame, since no frame runs before the reads
    // below.
    SceneObject::DestroyImmediate(second);

    EXPECT_FALSE(tree.GetVariable<WeakHandle<SceneObject>>("Target"));
    const SceneObjectList waypoints = tree.GetVariable<SceneObjectList>("Waypoints");
    // The list keeps its length and the dead object's place reads empty, so the other indexes stay
    // valid. The size is asserted because the next lines index into the list.
    ASSERT_EQ(waypoints.size(), 2u);
    EXPECT_EQ(waypoints[0].Get(), first);
    EXPECT_FALSE(waypoints[1]);
}

} // namespace
} // namespace chase::testing
