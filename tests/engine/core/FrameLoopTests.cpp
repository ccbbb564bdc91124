/*
 * Drives the frame loop with chosen frame lengths and checks how many fixed 0.02 s steps fit, what
 * the clock reads inside each hook, and how long a frame is to be held back. A frame polls input,
 * takes as many steps as its time holds, and then renders; time too short for a step is carried
 * into the next frame. Fixed frame deltas make the counts repeatable, while the frame cap is
 * tested on a runtime with measured ones, since a fixed delta turns the cap off.
 */
#include "engine/core/Component.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "support/RuntimeFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Runtime;
using engine::RuntimeSettings;
using engine::SceneObject;
using engine::Time;

// Notes the clock in each of its hooks. Times mixes the readings of steps, updates and late
// updates, so its length also tells how many of these hooks ran. StepDeltas is kept apart from
// UpdateDelta because the delta is a different one inside a step.
class Clockwatcher : public engine::Component {
public:
    int Steps = 0;
    std::vector<float> Times;
    std::vector<float> StepDeltas;
    float UpdateDelta = 0.0f;

protected:
    void OnStep() override
    {
        ++Steps;
        Times.push_back(Time::GameTime());
        StepDeltas.push_back(Time::DeltaTime());
    }
    void OnUpdate() override
    {
        Times.push_back(Time::GameTime());
        UpdateDelta = Time::DeltaTime();
    }
    void OnLateUpdate() override { Times.push_back(Time::GameTime()); }
};

// FrameDelta is in seconds, and ExpectedSteps is the total over all the frames, not a count per
// frame.
struct StepCase {
    double FrameDelta;
    int Frames;
    int ExpectedSteps;
};

TEST(FrameLoopTest, FixedStepsFollowTheAccumulator)
{
    const StepCase cases[] = {
        {1.0 / 60.0, 6, 5},  // 0.1 s of frames holds five 0.02 s steps, none lost to rounding
        {1.0 / 60.0, 60, 50},
        {1.0 / 30.0, 3, 5},
        {0.02, 4, 4},
        {0.5, 2, 16},        // capped at 8 steps a frame; the excess is dropped
    };
    for (const StepCase& testCase : cases) {
        // A new runtime for each case keeps leftover time from reaching the next one. In the last
        // case a frame has room for 0.5 / 0.02 = 25 steps, but two frames give only 2 * 8 = 16.
        Runtime runtime(RuntimeSettings{.FixedFrameDelta = testCase.FrameDelta});
        auto* watcher = SceneObject::Create("Watcher")->AddComponent<Clockwatcher>();
        runtime.RunFrames(testCase.Frames);
        EXPECT_EQ(watcher->Steps, testCase.ExpectedSteps) << "frame delta " << testCase.FrameDelta;
    }
}

TEST(FrameLoopTest, GameTimeIsConstantWithinAFrameAndFollowsTheScale)
{
    Runtime runtime(RuntimeSettings{.FixedFrameDelta = 0.05});
    auto* watcher = SceneObject::Create("Watcher")->AddComponent<Clockwatcher>();
    runtime.RunFrame();
    // The first frame takes two steps from its 0.05 s and keeps 0.01 s, so the second has 0.06 s
    // for three. StepDeltas is not cleared, so the first frame's two steps are checked along with
    // these.
    watcher->Times.clear();
    runtime.RunFrame();
    ASSERT_EQ(watcher->Times.size(), 5u) << "three steps (0.01 s carried over), an update and a late update";
    for (float time : watcher->Times) {
        EXPECT_FLOAT_EQ(time, 0.1f);
    }
    for (float delta : watcher->StepDeltas) {
        EXPECT_FLOAT_EQ(delta, 0.02f) << "inside a step the delta is the step";
    }
    EXPECT_FLOAT_EQ(watcher->UpdateDelta, 0.05f);
    EXPECT_EQ(Time::FrameCount(), 2);

    // At scale zero no game time builds up, so three more frames bring no step, while the unscaled
    // delta still reports the frame's 0.05 s.
    Time::SetTimeScale(0.0f);
    const int steps = watcher->Steps;
    runtime.RunFrames(3);
    EXPECT_FLOAT_EQ(Time::GameTime(), 0.1f) << "a paused game's clock stands still";
    EXPECT_EQ(watcher->Steps, steps);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.05f);
}

TEST(FrameLoopTest, SystemsTakePartInOrder)
{
    // Step lengths are written in whole milliseconds so that the texts compare exactly: 0.02 s
    // becomes "step 20". Declared before the runtime, the probe also outlives it.
    struct Probe : engine::RuntimeSystem {
        std::vector<std::string> Calls;
        void PollInput() override { Calls.push_back("input"); }
        void SimulateStep(float step) override { Calls.push_back("step " + std::to_string(static_cast<int>(step * 1000))); }
        void Render() override { Calls.push_back("render"); }
        void EndOfFrame() override { Calls.push_back("end"); }
    } probe;
    Runtime runtime(RuntimeSettings{.FixedFrameDelta = 0.04});
    runtime.AddSystem(probe);
    runtime.RunFrame();
    EXPECT_EQ(probe.Calls, (std::vector<std::string>{"input", "step 20", "step 20", "render", "end"}));
    // The count staying at five shows that a removed system gets no further calls.
    runtime.RemoveSystem(probe);
    runtime.RunFrame();
    EXPECT_EQ(probe.Calls.size(), 5u);
}

} // namespace

// One row of pacing settings with the frame time they should lead to. An ExpectedSeconds of 0
// means no cap; a TargetFrameRate of -1 sets no target, and a MaximumFrameRate of 0 adds no limit.
struct CapCase {
    const char* Description;
    int TargetFrameRate;
    int VSyncCount;
    bool VSyncAvailable;
    int MaximumFrameRate;
    double ExpectedSeconds;
};

TEST(FrameLoopTest, TheFrameCapFallsBackToSleepingWhenNothingPacesTheSwaps)
{
    engine::StartupHooks::RunAll();
    Runtime runtime; // measured frame deltas, as a windowed game runs
    const CapCase cases[] = {
        {"no target, no vsync: as fast as it can", -1, 0, false, 0, 0.0},
        {"the target frame rate", 60, 0, false, 0, 1.0 / 60.0},
        {"vsync paces the swaps", 60, 1, true, 0, 0.0},
        {"vsync asked for on a display without it", -1, 1, false, 0, 1.0 / 60.0},
        {"every second blank, without it", 60, 2, false, 0, 2.0 / 60.0},
        {"a still screen asks for fewer frames", 60, 0, false, 15, 1.0 / 15.0},
        {"fewer frames than vsync gives", 60, 1, true, 15, 1.0 / 15.0},
        {"a maximum above the target changes nothing", 30, 0, false, 60, 1.0 / 30.0},
    };
    for (const CapCase& testCase : cases) {
        SCOPED_TRACE(testCase.Description);
        // These settings are static and would carry over from the row before, so each row writes
        // all three.
        Time::SetTargetFrameRate(testCase.TargetFrameRate);
        Time::SetVSyncCount(testCase.VSyncCount);
        Time::SetVSyncAvailable(testCase.VSyncAvailable);
        // Where a target and a maximum both apply, the slower rate wins: 60 with 15 gives 1/15 s,
        // while 30 with 60 stays at 1/30 s. A vsync count of 2 that the display cannot honor is
        // replaced by a wait of 2/60 s.
        EXPECT_DOUBLE_EQ(runtime.FrameCapSeconds(testCase.MaximumFrameRate), testCase.ExpectedSeconds);
    }

    Runtime headless(RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0});
    // A target and a maximum are both given here, and either one would cap a runtime with measured
    // deltas.
    Time::SetTargetFrameRate(60);
    EXPECT_EQ(headless.FrameCapSeconds(15), 0.0) << "runs at a fixed delta never sleep";
}

namespace {

// Keeps only an update; its step and late update are the base's empty ones.
class UpdateCounter : public engine::Component {
public:
    int Updates = 0;

protected:
    void OnUpdate() override { ++Updates; }
};

} // namespace

TEST(FrameLoopTest, ComponentsLeftOutOfEmptyHooksKeepTheirOwnAcrossDestroys)
{
    // The world stops visiting a component for the hooks its class leaves empty; its own hooks,
    // and those of every component after it, keep running as components come and go.
    Runtime runtime(RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0});
    auto* first = SceneObject::Create("First")->AddComponent<UpdateCounter>();
    // Sits between two components that stay, so its removal leaves a gap ahead of the watcher.
    SceneObject* doomed = SceneObject::Create("Doomed");
    doomed->AddComponent<UpdateCounter>();
    auto* watcher = SceneObject::Create("Watcher")->AddComponent<Clockwatcher>();
    runtime.RunFrames(3);
    // Takes effect at the end of the next frame, so the doomed counter still gets its fourth
    // update.
    SceneObject::Destroy(doomed);
    runtime.RunFrames(1);
    // These two join after four frames and see only the last three.
    auto* late = SceneObject::Create("Late")->AddComponent<UpdateCounter>();
    auto* lateWatcher = SceneObject::Create("Late watcher")->AddComponent<Clockwatcher>();
    runtime.RunFrames(3);

    EXPECT_EQ(first->Updates, 7);
    EXPECT_EQ(late->Updates, 3);
    // 0.02 s steps in frames of 1/60 s: 5 in the watcher's 7 frames, 2 in the late one's 3.
    EXPECT_EQ(watcher->Steps, 5);
    // The first four frames, 4/60 s, had already used three steps; five are due by 7/60 s, which
    // leaves two.
    EXPECT_EQ(lateWatcher->Steps, 2);
    // An update and a late update a frame, and each step.
    EXPECT_EQ(watcher->Times.size(), static_cast<std::size_t>(7 * 2 + 5));
    EXPECT_EQ(lateWatcher->Times.size(), static_cast<std::size_t>(3 * 2 + 2));
}
