/*
 * Checks when routines run, wait, nest and stop, frame by frame. MakeHost creates a host and runs
 * one frame, so a test's own steps begin in frame 1; the host's coroutines and its OnUpdate then
 * write to one shared journal, whose order shows what ran before what. Tests advance m_Runtime by
 * hand and compare journal lines or the state of the Routine handles they kept.
 */
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::NextFrame;
using engine::Routine;
using engine::SceneObject;
using engine::Time;
using engine::WaitSeconds;
using engine::WaitUntil;
using ::testing::ElementsAre;

// Hosts routines and writes "<frame>:<step>" lines, so expectations read as frame numbers.
class Host : public engine::Component {
public:
    std::vector<std::string> Journal;
    bool Flag = false;

    void Note(const std::string& step) { Journal.push_back(std::to_string(Time::FrameCount()) + ":" + step); }

    // With count 2 the notes are frame0, frame1 and frames done, in three successive frames: the
    // last wait falls after the last numbered step.
    Routine Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            Note("frame" + std::to_string(i));
            co_await NextFrame{};
        }
        Note("frames done");
    }

    Routine Seconds(float seconds)
    {
        Note("wait");
        co_await WaitSeconds{seconds};
        Note("waited");
    }

    Routine UntilFlag()
    {
        // The condition captures this and is called in later frames, so it reads the flag's
        // current value and needs the host alive.
        co_await WaitUntil{[this] { return Flag; }};
        Note("flag");
    }

    Routine Outer()
    {
        Note("outer begins");
        co_await Frames(2);
        Note("outer after nested");
        co_await NextFrame{};
        Note("outer done");
    }

protected:
    void OnUpdate() override { Note("update"); }
};

class RoutineTest : public chase::testing::RuntimeTest {
protected:
    Host& MakeHost()
    {
        Host* host = SceneObject::Create("Host")->AddComponent<Host>();
        m_Runtime.RunFrame(); // frame 1: started, so updates appear in the journal from frame 2
        host->Journal.clear();
        return *host;
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideStartAndNextFrameResumesAfterUpdates)
{
    Host& host = MakeHost();
    host.StartRoutine(host.Frames(2));
    EXPECT_THAT(host.Journal, ElementsAre("1:frame0"));
    m_Runtime.RunFrames(2);
    EXPECT_THAT(host.Journal, ElementsAre("1:frame0", "2:update", "2:frame1", "3:update", "3:frames done"));
}

TEST_F(RoutineTest, WaitSecondsResumesInTheFirstFrameAtOrPastItsTime)
{
    Host& host = MakeHost();
    // Frame n ends at n/60 s. Started at 1/60, 0.26 s later is 0.2767: frame 17 (0.2833).
    const Routine routine = host.StartRoutine(host.Seconds(0.26f));
    m_Runtime.RunFrames(15);
    // Frame 16 ends at 0.2667 s, still short of 0.2767.
    EXPECT_TRUE(routine.IsRunning());
    m_Runtime.RunFrame();
    EXPECT_EQ(host.Journal.back(), "17:waited");
    EXPECT_TRUE(routine.IsDone());
    EXPECT_FALSE(routine.IsRunning());

    host.Journal.clear();
    host.StartRoutine(host.Seconds(0.0f));
    m_Runtime.RunFrame();
    EXPECT_EQ(host.Journal.back(), "18:waited") << "a zero wait still resumes in a later frame";
}

TEST_F(RoutineTest, WaitSecondsFollowsTheTimeScale)
{
    Host& host = MakeHost();
    Time::SetTimeScale(0.5f);
    // 11 frames give 0.0917 s, too little; the 12th gives 0.1 s, in frame 13.
    host.StartRoutine(host.Seconds(0.095f)); // 12 frames of 1/120 s of game time
    m_Runtime.RunFrames(12);
    EXPECT_EQ(host.Journal.back(), "13:waited");
}

TEST_F(RoutineTest, WaitUntilChecksFromTheNextFrame)
{
    Host& host = MakeHost();
    // The flag is true while StartRoutine runs, and the empty journal shows that the condition was
    // not acted on there.
    host.Flag = true;
    host.StartRoutine(host.UntilFlag());
    EXPECT_THAT(host.Journal, ::testing::IsEmpty());
    host.Flag = false;
    m_Runtime.RunFrames(3);
    host.Flag = true;
    m_Runtime.RunFrame();
    // Routines resume after the updates, so the routine's line is the last one.
    EXPECT_EQ(host.Journal.back(), "5:flag");
}

TEST_F(RoutineTest, NestedRoutineRunsInlineAndHandsBack)
{
    Host& host = MakeHost();
    host.StartRoutine(host.Outer());
    // The nested routine ends in frame 3 and Outer goes on in that same frame; its own NextFrame
    // then moves the last step to frame 4.
    m_Runtime.RunFrames(3);
    std::erase_if(host.Journal, [](const std::string& line) { return line.ends_with("update"); });
    EXPECT_THAT(host.Journal, ElementsAre("1:outer begins", "1:frame0", "2:frame1", "3:frames done",
                                          "3:outer after nested", "4:outer done"));
}

TEST_F(RoutineTest, StoppingByHandleAllAtOnceAndByDeactivation)
{
    Host& host = MakeHost();
    const Routine a = host.StartRoutine(host.Frames(10));
    const Routine b = host.StartRoutine(host.Frames(10));
    const Routine c = host.StartRoutine(host.Frames(10));
    host.StopRoutine(a);
    EXPECT_FALSE(a.IsRunning());
    EXPECT_TRUE(b.IsRunning());
    host.StopAllRoutines();
    EXPECT_FALSE(b.IsRunning() || c.IsRunning());

    const Routine d = host.StartRoutine(host.Frames(10));
    // Deactivating the object stops d with no call to StopRoutine, and d stays stopped afterwards.
    host.GetSceneObject().SetActive(false);
    EXPECT_FALSE(d.IsRunning());
    host.GetSceneObject().SetActive(true);
    host.Journal.clear();
    m_Runtime.RunFrames(2);
    EXPECT_THAT(host.Journal, ElementsAre("2:update", "3:update")) << "reactivation resumes nothing";
    EXPECT_EQ(m_Runtime.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, RestartContinuesAtOnceAbandoningTheWait)
{
    Host& host = MakeHost();
    const Routine routine = host.StartRoutine(host.Seconds(10.0f));
    m_Runtime.RunFrame();
    host.StopRoutine(routine);
    m_Runtime.RunFrame();
    // Starting a stopped routine again resumes its body behind the co_await at once, here in frame
    // 3, so it finishes inside StartRoutine.
    host.StartRoutine(routine);
    EXPECT_EQ(host.Journal.back(), "3:waited") << "long before the ten seconds";
    EXPECT_TRUE(routine.IsDone());
}

TEST_F(RoutineTest, InactiveOrDestroyedHostsRunNothing)
{
    Host& host = MakeHost();
    engine::LogCapture log;
    const Routine running = host.StartRoutine(host.Frames(10));

    host.GetSceneObject().SetActive(false);
    // The call still returns a handle, which reports not running.
    const Routine refused = host.StartRoutine(host.Frames(1));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "inactive"));
    EXPECT_FALSE(refused.IsRunning());

    host.GetSceneObject().SetActive(true);
    const Routine another = host.StartRoutine(host.Frames(10));
    // The host reference is dead from here on; the Routine handle can still be asked.
    SceneObject::DestroyImmediate(&host.GetSceneObject());
    EXPECT_FALSE(another.IsRunning());
    EXPECT_EQ(m_Runtime.Routines().RunningCount(), 0u);
    m_Runtime.RunFrame(); // nothing left to resume on freed hosts
}

} // namespace
