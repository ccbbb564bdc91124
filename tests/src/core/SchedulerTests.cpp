/*
 * Tests the Scheduler, which runs actions after a delay in game time. Probes record the frame in
 * which they ran, and the tests step the runtime by whole frames, so due times become exact frame
 * numbers. Schedule or SkipFrame stores an event, a later frame's pass runs it, and Cancel drops
 * it before that. The rest covers changes made during a pass, the life of the scheduler object,
 * and that the pass does not allocate.
 */
#include "support/AllocationCounter.h"

#include "src/core/Scheduler.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using chase::ScheduledEvent;
using chase::Scheduler;
using engine::Callback;
using engine::LogCapture;
using engine::LogLevel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string NotPending =
    "[CoreKit.Scheduler] You are trying to remove a scheduled event, \n but there is no such scheduled event "
    "(already removed? forgot to make it null?).\n Invocation actions of the scheduled event:";

// Writes "name@frame" into a shared journal when its action runs, then runs an optional change.
struct Probe {
    std::vector<std::string>* Journal = nullptr;
    std::string Name;
    // Stays set after use, unlike a one-time change, so it would run again with a second call of
    // the action.
    std::function<void()> During;

    void Run()
    {
        Journal->push_back(Name + "@" + std::to_string(engine::Time::FrameCount()));
        if (During) {
            During();
        }
    }
    // Binds this probe by address, so the probe must stay in place until its event has run or been
    // dropped.
    Callback<void()> Action() { return Callback<void()>::Bind<&Probe::Run>(this); }
};

// Frames advance 1/60 s, so the game time of frame n is n/60 s: an event scheduled before the
// first frame with a delay of d runs in the first frame n with n/60 >= d.
class SchedulerTest : public chase::testing::RuntimeTest {
protected:
    void SetUp() override { engine::StartupHooks::RunAll(); }

    Probe Make(std::string name) { return Probe{&m_Journal, std::move(name), nullptr}; }

    std::vector<std::string> m_Journal;
};

TEST_F(SchedulerTest, ZeroDelayRunsAtOnceAndAnEmptyActionStoresNothing)
{
    Probe a = Make("a");
    // Runs inside the call, before any frame, hence frame 0; with nothing left to cancel, the
    // event handed back is none.
    EXPECT_TRUE(Scheduler::Schedule(0.0f, a.Action()).IsNone());
    EXPECT_THAT(m_Journal, ElementsAre("a@0"));
    EXPECT_TRUE(Scheduler::Schedule(1.0f, Callback<void()>()).IsNone());
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 0);
    EXPECT_THAT(Scheduler::ScheduledEvents(), IsEmpty());
}

TEST_F(SchedulerTest, EventsRunInTheFirstFrameThatReachesTheirEndTime)
{
    Probe late = Make("late"), early = Make("early");
    const ScheduledEvent lateEvent = Scheduler::Schedule(2.0f, late.Action());
    Scheduler::Schedule(1.0f, early.Action());
    EXPECT_FLOAT_EQ(lateEvent.EndTime(), 2.0f);
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 2);

    // Frame 59 is at 59/60 s, just short of 1 s. The 61 frames after it end at frame 120, which is
    // 2 s.
    m_Runtime.RunFrames(59);
    EXPECT_THAT(m_Journal, IsEmpty());
    m_Runtime.RunFrames(61);
    EXPECT_THAT(m_Journal, ElementsAre("early@60", "late@120"));
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 0);
}

TEST_F(SchedulerTest, EventsDueTogetherRunInSchedulingOrderWhateverIsAheadOfThem)
{
    // Due frames: 0.09 s -> 6 (0.1 s), 0.19 s -> 12 (0.2 s), 0.04 s -> 3 (0.05 s).
    Probe a = Make("a"), b = Make("b"), c = Make("c"), d = Make("d");
    Scheduler::Schedule(0.09f, a.Action());
    Scheduler::Schedule(0.19f, c.Action());
    Scheduler::Schedule(0.09f, b.Action());
    // Scheduled last but due first. Running it, and having c stored between a and b, must not
    // upset the order of a and b, which share frame 6.
    Scheduler::Schedule(0.04f, d.Action());
    m_Runtime.RunFrames(12);
    EXPECT_THAT(m_Journal, ElementsAre("d@3", "a@6", "b@6", "c@12"));
}

TEST_F(SchedulerTest, ACancelledEventNeverRunsAndCancellingItAgainIsLogged)
{
    Probe a = Make("a");
    const ScheduledEvent event = Scheduler::Schedule(1.0f, a.Action());
    Scheduler::Cancel(event);
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 0);
    // Goes past frame 60, in which the event would have run.
    m_Runtime.RunFrames(70);
    EXPECT_THAT(m_Journal, IsEmpty());

    LogCapture log;
    Scheduler::Cancel(ScheduledEvent()); // none: nothing to do
    EXPECT_TRUE(log.Lines().empty());
    Scheduler::Cancel(event);
    // Remove reports a none event as an error, where Cancel passes over it in silence.
    Scheduler::Remove(ScheduledEvent());
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].Level, LogLevel::Error);
    // The fixed text is followed by a line for the action, giving its receiver's address and its
    // name.
    EXPECT_EQ(log.Lines()[0].Message,
              NotPending + fmt::format("\n {} - {}", static_cast<const void*>(&a), a.Action().Name()));
    EXPECT_EQ(log.Lines()[1].Message, NotPending + "\n no invocation actions.");
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 0);
}

TEST_F(SchedulerTest, ChangesMadeByAnActionWaitForTheNextPass)
{
    Probe a = Make("a"), b = Make("b"), c = Make("c");
    ScheduledEvent cEvent;
    // b is due at once by its end time, but it is made during the pass of frame 3.
    a.During = [&] {
        Scheduler::SkipFrame(b.Action());
        // A cancel takes effect within the running pass, while the event added above waits for
        // frame 4.
        Scheduler::Cancel(cEvent);
    };
    Scheduler::Schedule(0.04f, a.Action());
    // The lambda holds cEvent by reference, so it sees this value when it runs in frame 3.
    cEvent = Scheduler::Schedule(0.04f, c.Action());

    LogCapture log;
    m_Runtime.RunFrames(5);
    EXPECT_THAT(m_Journal, ElementsAre("a@3", "b@4")) << "c was cancelled before its turn";
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SchedulerTest, TheSchedulerObjectIsMadeOnDemandAndSurvivesSceneLoads)
{
    Probe a = Make("a");
    Scheduler::SkipFrame(a.Action());
    Scheduler* scheduler = Scheduler::Instance();
    ASSERT_NE(scheduler, nullptr);
    EXPECT_EQ(scheduler->GetSceneObject().Name(), "[CoreKit] Scheduler");
    EXPECT_TRUE(scheduler->GetSceneObject().SurvivesSceneLoads());

    engine::World::Current().UnloadScene();
    EXPECT_EQ(Scheduler::Instance(), scheduler);
    // The stored event survived the unload along with its object and runs in the first frame.
    m_Runtime.RunFrame();
    EXPECT_THAT(m_Journal, ElementsAre("a@1"));
}

TEST_F(SchedulerTest, ClearDropsEventsAndTheObjectWhileTheStartupResetDropsOnlyEvents)
{
    Probe a = Make("a");
    Scheduler::Schedule(0.04f, a.Action());
    // A weak handle turns false once the object is destroyed, so it can still be asked afterwards.
    const engine::WeakHandle<Scheduler> first = Scheduler::Instance();
    engine::StartupHooks::RunAll();
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 0);
    m_Runtime.RunFrames(5);
    EXPECT_TRUE(first) << "the reset destroys nothing";
    EXPECT_THAT(m_Journal, IsEmpty());

    // With the old instance forgotten, this call has to make a second scheduler object.
    Scheduler::Schedule(0.04f, a.Action());
    const engine::WeakHandle<Scheduler> second = Scheduler::Instance();
    EXPECT_NE(second.Get(), first.Get()) << "the reset forgot the instance";
    Scheduler::Clear();
    // Five frames go past the 0.04 s delay, so the event would have run by now had Clear kept it.
    m_Runtime.RunFrames(5);
    EXPECT_FALSE(second);
    EXPECT_THAT(m_Journal, IsEmpty());
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 0);
}

TEST_F(SchedulerTest, ThePassAllocatesNothing)
{
    std::vector<Probe> probes(8, Make("p"));
    // Reserved so that growth of the journal is not counted; entries such as "p@6" fit the usual
    // short-string buffer.
    m_Journal.reserve(64);
    for (std::size_t i = 0; i < probes.size(); ++i) {
        // Half run within the measured frames, half stay pending beyond them.
        Scheduler::Schedule(i % 2 == 0 ? 0.1f : 10.0f, probes[i].Action());
    }
    // Runs one frame ahead of the count, so that any first-time set-up stays out of it.
    m_Runtime.RunFrame();

    const std::size_t before = chase::testing::AllocationCount();
    // Ends at frame 11, about 0.18 s: past the 0.1 s events and far short of the 10 s ones.
    m_Runtime.RunFrames(10);
    EXPECT_EQ(chase::testing::AllocationCount() - before, 0u);
    // Of the 8 probes, those at 0, 2, 4 and 6 have run and the other 4 are pending, so the
    // measured frames did run events.
    EXPECT_EQ(m_Journal.size(), 4u);
    EXPECT_EQ(Scheduler::ScheduledEventsCount(), 4);
}

} // namespace
