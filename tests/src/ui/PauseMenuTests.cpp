// Pausing a running game: Escape and its panel, the window losing the focus, and leaving.
#include "HudFixture.h"
#include "src/characters/PlayerCharacter.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"

#include <SDL.h>

namespace {

// These tests play a whole match through the HUD and check that the pause panel, the time scale
// and the mouse capture change together. A pause comes either from the scripted Cancel button or
// from a loss of focus, raised directly or through SDL's application events. Each change takes
// effect in a frame, so the helpers set the input and then run the runtime. The match timer serves
// as the witness that game time really stood still.
class PauseMenuTest : public chase::testing::HudTest {
protected:
    PauseMenuTest() { m_Runtime.AddSystem(m_Input); }
    // m_Input is destroyed before the inherited m_Runtime, so the runtime has to let go of it
    // here.
    ~PauseMenuTest() override { m_Runtime.RemoveSystem(m_Input); }

    void PressEscape()
    {
        // Held for one frame and released for another, so that the next call starts from a
        // released button and counts as a new press.
        engine::Input::SetScriptedButton("Cancel", true);
        m_Runtime.RunFrame();
        engine::Input::SetScriptedButton("Cancel", false);
        m_Runtime.RunFrame();
    }
    void Focus(bool hasFocus)
    {
        // The input state changes before the event is raised, so a listener that reads it finds
        // the new value.
        engine::Input::SetFocus(hasFocus);
        m_Runtime.RaiseFocusChanged(hasFocus);
        m_Runtime.RunFrame();
    }
    bool PanelShown() { return Hud("Input/Pause").ActiveSelf(); }

    engine::InputSystem m_Input;
};

TEST_F(PauseMenuTest, EscapeStopsGameTimeUntilResumed)
{
    StartFromMenu(false);
    RunUntilTimerShows(50);
    EXPECT_TRUE(engine::Input::MouseCaptured()) << "a running game looks with the mouse";
    PressEscape();
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    EXPECT_FALSE(engine::Input::MouseCaptured()) << "the mouse is free for the panel";
    // Three seconds of running time would take the timer from 50 to about 47.
    RunSeconds(3.0);
    EXPECT_EQ(Mode().Timer()->Value(), 50) << "the timer stands while paused";

    // The same pair of calls ends a pause that the focus loss itself began; here the player's
    // pause came first.
    Focus(false);
    Focus(true);
    EXPECT_TRUE(PanelShown()) << "a pause the player asked for outlasts the focus coming back";

    Click("Input/Pause/Resume");
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    RunSeconds(1.1);
    EXPECT_EQ(Mode().Timer()->Value(), 49);
}

TEST_F(PauseMenuTest, LosingTheFocusPausesAndItsReturnResumes)
{
    StartFromMenu(true);
    Focus(false);
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    Focus(true);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

// A phone sends the application to the background with SDL's application events, not window
// focus events: the game pauses on the first and resumes on the last, with the timer held between.
TEST_F(PauseMenuTest, TheApplicationInTheBackgroundIsPausedUntilItComesBack)
{
    // SDL's event queue has to exist before events are pushed; the matching SDL_QuitSubSystem is
    // at the end.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    const auto push = [](Uint32 type) {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    };
    StartFromMenu(false);
    RunUntilTimerShows(50);
    // Both events wait in the queue for a single frame, so the second must not undo the pause made
    // by the first.
    push(SDL_APP_WILLENTERBACKGROUND);
    push(SDL_APP_DIDENTERBACKGROUND);
    m_Runtime.RunFrame();
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    RunSeconds(3.0);
    EXPECT_EQ(Mode().Timer()->Value(), 50) << "the timer stands in the background";
    push(SDL_APP_WILLENTERFOREGROUND);
    push(SDL_APP_DIDENTERFOREGROUND);
    m_Runtime.RunFrame();
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    RunSeconds(1.1);
    EXPECT_EQ(Mode().Timer()->Value(), 49);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Over a finish window (here the death window) losing the focus stops time without covering the
// window with the pause panel, and Escape does not open the panel.
TEST_F(PauseMenuTest, AFinishWindowIsNotCoveredByThePausePanel)
{
    StartFromMenu(false);
    RunUntilTimerShows(50);
    Kill(*chase::PlayerCharacter::Local());
    m_Runtime.RunFrames(2);
    PressEscape();
    EXPECT_FALSE(PanelShown());
    Focus(false);
    EXPECT_FALSE(PanelShown());
    // The panel stays hidden here, so only the time scale shows that the game is paused.
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    Focus(true);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(PanelShown());
}

TEST_F(PauseMenuTest, LeavingFromThePauseEndsTheGameWithTimeRunning)
{
    StartFromMenu(false);
    PressEscape();
    Click("Input/Pause/Leave");
    EXPECT_EQ(Match(), nullptr);
    EXPECT_TRUE(Hud("Menu").ActiveSelf());
    // The time scale is global: left at 0, it would hold the next match still from its start.
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(engine::Input::MouseCaptured());
}

TEST_F(PauseMenuTest, QuittingWhilePausedShutsDownQuietly)
{
    StartFromMenu(false);
    PressEscape();
    // Capturing starts after the pause, so only errors from quitting and tearing down the world
    // are counted.
    const engine::LogCapture log;
    Click("Input/Pause/Quit");
    EXPECT_TRUE(m_Runtime.QuitRequested());
    m_Runtime.GetWorld().DestroyAll();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f) << "time runs again for whatever comes next";
}

} // namespace
