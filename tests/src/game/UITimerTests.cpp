/*
 * Checks the timer's ticks, end, pause, restart and display against exact frame numbers. The
 * fixture builds a timer with a text below it, sets it to count down by one to 0, and connects a
 * log to its two events. Comparing the whole log shows that the expected ticks came in the right
 * frames and that no others did.
 */
#include "src/game/UITimer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/UIText.h"
#include "support/RuntimeFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using chase::UITimer;
using engine::Callback;
using engine::SceneObject;
using ::testing::ElementsAre;

// Listens to a timer and writes "<frame>:<value>" for ticks and "<frame>:end" for its end.
struct TimerLog {
    std::vector<std::string> Lines;
    // Runs inside the end event, so a test can call the timer from within its own notification.
    std::function<void()> OnEndAction;

    void OnValue(int value) { Lines.push_back(std::to_string(engine::Time::FrameCount()) + ":" + std::to_string(value)); }
    void OnEnd()
    {
        Lines.push_back(std::to_string(engine::Time::FrameCount()) + ":end");
        if (OnEndAction) {
            OnEndAction();
        }
    }
};

class UITimerTest : public chase::testing::RuntimeTest {
protected:
    UITimerTest()
    {
        SceneObject* object = SceneObject::Create("Timer");
        m_Text = SceneObject::Create("Text", &object->GetTransform())->AddComponent<engine::UIText>();
        m_Timer = object->AddComponent<UITimer>();
        m_Timer->changeStep = -1;
        m_Timer->endValue = 0;
        m_Timer->OnValueChanged().AddListener(Callback<void(int)>::Bind<&TimerLog::OnValue>(&m_Log));
        m_Timer->OnEnd().AddListener(Callback<void()>::Bind<&TimerLog::OnEnd>(&m_Log));
        m_Runtime.RunFrame(); // frame 1 at 1/60 s
    }

    // Frame n ends at n/60 s: a timer started in frame 1 ticks in frames 61, 121, 181, ...
    UITimer* m_Timer;
    engine::UIText* m_Text;
    TimerLog m_Log;
};

TEST_F(UITimerTest, CountsDownOncePerSecondAndEndsRightAfterZero)
{
    m_Timer->StartTimer(3);
    EXPECT_EQ(m_Text->Text(), "00:03") << "the display updates at once";
    m_Runtime.RunFrames(200);
    // The end comes in the same frame as the tick to 0, without another second's wait.
    EXPECT_THAT(m_Log.Lines, ElementsAre("61:2", "121:1", "181:0", "181:end"));
    EXPECT_FALSE(m_Timer->IsEnabled());
    EXPECT_EQ(m_Text->Text(), "00:00");
}

TEST_F(UITimerTest, RestartingReplacesTheOldRoutine)
{
    m_Timer->StartTimer(10);
    m_Runtime.RunFrames(90); // frame 91: one tick (9) at frame 61
    m_Timer->StartTimer(5);
    m_Runtime.RunFrames(60); // the old routine would have ticked at 121
    // The restart in frame 91 begins a new second, so the next tick is at 91 + 60 = 151; the
    // missing line for 121 shows that the old routine stopped.
    EXPECT_THAT(m_Log.Lines, ElementsAre("61:9", "151:4"));
}

TEST_F(UITimerTest, PauseKeepsTheValueAndResumeTicksAtOnce)
{
    m_Timer->StartTimer(46);
    m_Runtime.RunFrames(60); // 45 at frame 61
    m_Timer->PauseTimer();
    m_Runtime.RunFrames(120);
    EXPECT_EQ(m_Text->Text(), "00:45");
    m_Timer->ResumeTimer();
    EXPECT_EQ(m_Text->Text(), "00:44") << "the waiting tick happens on resuming";
    m_Runtime.RunFrames(60);
    // The pause lasts from frame 61 to 181. The tick on resuming starts a fresh second, so the
    // next one follows at 181 + 60 = 241.
    EXPECT_THAT(m_Log.Lines, ElementsAre("61:45", "181:44", "241:43"));
}

TEST_F(UITimerTest, ResumeAfterTheEndChangesNothing)
{
    m_Timer->StartTimer(1);
    m_Runtime.RunFrames(61);
    ASSERT_THAT(m_Log.Lines, ElementsAre("61:0", "61:end"));
    m_Timer->ResumeTimer();
    m_Runtime.RunFrames(120);
    EXPECT_EQ(m_Timer->Value(), 0);
    // Resuming switches the component back on although nothing is left to count, so being enabled
    // does not mean that it is counting.
    EXPECT_TRUE(m_Timer->IsEnabled());
    EXPECT_EQ(m_Log.Lines.size(), 2u);
}

TEST_F(UITimerTest, AnEndListenerMayStartTheTimerAgain)
{
    m_Log.OnEndAction = [this] { m_Timer->StartTimer(2); };
    m_Timer->StartTimer(1);
    m_Log.OnEndAction = [this] {
        m_Log.OnEndAction = nullptr;
        m_Timer->StartTimer(2);
    };
    m_Runtime.RunFrames(200);
    // The restart in frame 61 sets 2, which gives the ticks at 121 and 181; the second end starts
    // nothing more.
    EXPECT_THAT(m_Log.Lines, ElementsAre("61:0", "61:end", "121:1", "181:0", "181:end"))
        << "the ended routine never ticks again";
}

TEST(UITimerFormatTest, MinutesAndSecondsWithinTheHour)
{
    struct Case {
        int Value;
        const char* Text;
    };
    // Whole hours are dropped: 3600 s is 60 minutes, which wraps to "00:00", and 3661 s is 61
    // minutes and 1 second, shown as "01:01".
    const Case cases[] = {{60, "01:00"}, {3, "00:03"}, {3600, "00:00"}, {3661, "01:01"}, {0, "00:00"}, {59 * 60 + 59, "59:59"}};
    for (const Case& c : cases) {
        // Formatting must work on a bare timer with no scene object or text behind it.
        UITimer timer;
        timer.value = c.Value;
        EXPECT_EQ(timer.FormatValue(), c.Text) << c.Value;
    }
}

} // namespace
