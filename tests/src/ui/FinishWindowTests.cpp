// The death, time-up and win windows: opened by their own finish, revive and extra time through
// the mode, close through the game manager, and an interstitial asked for by every button when
// the advert manager exists.
#include "HudFixture.h"

#include "src/core/EventHandler.h"
#include "src/game/Events.h"
#include "src/monetization/MonetizationManager.h"
#include "src/ui/UIFinishWindow.h"

#include "engine/ui/UIRect.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using chase::EventHandler;
using chase::Events;
using chase::GameFinish;
using engine::Callback;

// Plays matches through the HUD's own buttons and checks which finish window is shown, what the
// timer holds and whether the match still exists. A test starts a match with StartFromMenu, brings
// about a finish by killing characters or letting the time run out, and then presses a button of
// the opened window. Match() is null once a game has been closed, so the player, the characters
// and the mode may only be used between a start and a close. The fixture counts ended matches
// through an event, which tells a match that really ended from one that was resumed.
class FinishWindowTest : public chase::testing::HudTest {
protected:
    FinishWindowTest()
    {
        EventHandler::Subscribe(Events::OnMatchEnded, Callback<void()>::Bind<&FinishWindowTest::OnMatchEnded>(this));
    }
    ~FinishWindowTest() override
    {
        // This runs before the base fixture destroys the world, so a match ending during that
        // teardown cannot call into a fixture that is already partly destroyed.
        EventHandler::Unsubscribe(Events::OnMatchEnded, Callback<void()>::Bind<&FinishWindowTest::OnMatchEnded>(this));
    }
    void OnMatchEnded() { ++m_MatchesEnded; }

    // Which windows are shown: death, time-up, win.
    std::vector<bool> Shown()
    {
        return {Hud("Death").ActiveSelf(), Hud("TimeUp").ActiveSelf(), Hud("Win").ActiveSelf()};
    }
    // The player is character 0 in both roles. A match must be running, because the lookup goes
    // through Match().
    chase::BaseCharacter& Player() { return Character(0); }

    int m_MatchesEnded = 0;
};

using ::testing::ElementsAre;

TEST_F(FinishWindowTest, WindowsStartHiddenAndCentred)
{
    EXPECT_THAT(Shown(), ElementsAre(false, false, false));
    EXPECT_EQ(HudComponent<engine::UIRect>("Death").AnchoredPosition(), engine::Vector2(0.0f, 0.0f));
    // Not listening before a match starts.
    EventHandler::Execute(Events::OnGameFinished, GameFinish::Death);
    EXPECT_THAT(Shown(), ElementsAre(false, false, false));
}

TEST_F(FinishWindowTest, ASurvivorCaughtTwiceRevivesTwiceThenClosesToTheMenu)
{
    StartFromMenu(false);
    RunSeconds(4.0);
    Kill(Player());
    EXPECT_THAT(Shown(), ElementsAre(true, false, false)) << "only the death window opens";
    // The match is only suspended while the window is open: it still exists, and reviving makes it
    // active again.
    EXPECT_FALSE(Match()->IsActive());

    Click("Death/Revive");
    EXPECT_THAT(Shown(), ElementsAre(false, false, false));
    EXPECT_TRUE(Player().Health->IsAlive());
    EXPECT_TRUE(Match()->IsActive());

    Kill(Player());
    EXPECT_THAT(Shown(), ElementsAre(true, false, false)) << "caught again, the window opens again";
    Click("Death/Revive");
    EXPECT_TRUE(Player().Health->IsAlive());

    Kill(Player());
    Click("Death/Close");
    EXPECT_THAT(Shown(), ElementsAre(false, false, false));
    EXPECT_EQ(Match(), nullptr) << "closing the death window loses the game";
    // One ended match after three deaths: the two that were revived did not count as an end.
    EXPECT_EQ(m_MatchesEnded, 1);
    EXPECT_TRUE(Hud("Menu").ActiveSelf());

    EventHandler::Execute(Events::OnGameFinished, GameFinish::Death);
    EXPECT_THAT(Shown(), ElementsAre(false, false, false)) << "no reaction once the match has ended";
}

TEST_F(FinishWindowTest, ReviveResumesFrom45OrRestartsAt30)
{
    struct Case {
        int SecondsLeft;
        int ValueAfterRevive;
    };
    // 45 left: the timer resumes with its waiting tick at once; 10 left: it restarts at 30.
    for (const Case c : {Case{45, 44}, Case{10, 30}}) {
        SCOPED_TRACE(c.SecondsLeft);
        StartFromMenu(false);
        RunUntilTimerShows(c.SecondsLeft);
        Kill(Player());
        RunSeconds(2.0); // the timer stands while the window is open
        // A running timer would have lost two seconds by now, showing 43 instead of 45 or 8
        // instead of 10.
        EXPECT_EQ(Mode().Timer()->Value(), c.SecondsLeft);
        Click("Death/Revive");
        EXPECT_EQ(Mode().Timer()->Value(), c.ValueAfterRevive);
        EXPECT_EQ(Mode().Timer()->TimerText()->Text(), c.ValueAfterRevive == 30 ? "00:30" : "00:44");
        // Ends the match and returns to the menu, from which the next case has to start.
        Click("Input/Restart");
        m_Runtime.RunFrame();
    }
}

TEST_F(FinishWindowTest, ExtraTimeLeaves30SecondsAndTheTimeUpComesBack)
{
    StartFromMenu(true);
    // At 60 frames a second this is 3840 frames, enough for the countdown and the whole game time
    // to run out.
    RunSeconds(64.0);
    EXPECT_THAT(Shown(), ElementsAre(false, true, false));
    Click("TimeUp/AddTime");
    EXPECT_THAT(Shown(), ElementsAre(false, false, false));
    EXPECT_EQ(Mode().Timer()->Value(), 30);
    // One second more than the 30 granted, so the timer is sure to have reached its end.
    RunSeconds(31.0);
    EXPECT_THAT(Shown(), ElementsAre(false, true, false)) << "the extra time ran out";
    Click("TimeUp/Close");
    EXPECT_EQ(Match(), nullptr) << "closing the time-up window loses the game";
    // The first time-up, answered with extra time, did not end the match; only the close did.
    EXPECT_EQ(m_MatchesEnded, 1);
}

TEST_F(FinishWindowTest, TheWinWindowClosesTheWonGame)
{
    StartFromMenu(true);
    // The player is the hunter at index 0 and the four survivors follow at 1 to 4. The window is
    // open right after the last kill, with no frame run in between.
    for (std::size_t i = 1; i <= 4; ++i) {
        Kill(Character(i));
    }
    EXPECT_THAT(Shown(), ElementsAre(false, false, true));
    Click("Win/Close");
    EXPECT_THAT(Shown(), ElementsAre(false, false, false));
    EXPECT_EQ(Match(), nullptr);
    EXPECT_EQ(m_MatchesEnded, 1);
}

// A window left open when the match ends another way would cover the menu: it closes with the
// match.
TEST_F(FinishWindowTest, AWindowStillOpenWhenTheMatchEndsAnotherWayCloses)
{
    StartFromMenu(false);
    Kill(Player());
    ASSERT_THAT(Shown(), ElementsAre(true, false, false));
    // Restart belongs to the input panel, so the match ends here without any button of the open
    // death window.
    Click("Input/Restart");
    EXPECT_EQ(Match(), nullptr);
    EXPECT_THAT(Shown(), ElementsAre(false, false, false));
    EXPECT_TRUE(Hud("Menu").ActiveSelf());
}

TEST_F(FinishWindowTest, EveryButtonAsksTheAdvertManagerForOneInterstitial)
{
    engine::SceneObject* object = engine::SceneObject::Create("Adverts");
    auto* adverts = object->AddComponent<chase::MonetizationManager>();
    // The instance is available as soon as the component is added, before any frame has run, so
    // the match start below already finds it.
    ASSERT_EQ(chase::MonetizationManager::Instance(), adverts);

    StartFromMenu(false);
    EXPECT_EQ(adverts->InterstitialRequests(), 1) << "the match start asks for one";
    Kill(Player());
    Click("Death/Revive");
    EXPECT_EQ(adverts->InterstitialRequests(), 2);
    EXPECT_TRUE(Player().Health->IsAlive()) << "granted at once, whatever the advert does";
    Kill(Player());
    Click("Death/Close");
    EXPECT_EQ(adverts->InterstitialRequests(), 3);

    // A request inside the ten frames of an earlier one replaces it: one falls due, ten frames
    // after the later request.
    const int due = adverts->InterstitialsDue();
    // The close above made request 3, and this start makes request 4 within its seven frames, soon
    // enough to replace it.
    StartFromMenu(true);
    for (std::size_t i = 1; i <= 4; ++i) {
        Kill(Character(i));
    }
    // Together with the seven frames of the start this makes ten since request 3, which would fall
    // due here had it not been replaced.
    m_Runtime.RunFrames(3);
    Click("Win/Close");
    EXPECT_EQ(adverts->InterstitialRequests(), 5);
    // Nine frames after request 5 nothing may have fallen due yet; the single frame further down
    // is the tenth and raises the count by exactly one.
    m_Runtime.RunFrames(9);
    EXPECT_EQ(adverts->InterstitialsDue(), due);
    EXPECT_TRUE(adverts->InterstitialPending());
    m_Runtime.RunFrame();
    EXPECT_EQ(adverts->InterstitialsDue(), due + 1);
    EXPECT_FALSE(adverts->InterstitialPending());
}

} // namespace
