/*
 * Feeds synthetic SDL events and scripted or on-screen input through whole frames and checks what
 * Input then reports. The fixture's helpers push events onto SDL's queue; Frame runs the runtime
 * with the input system added, which takes them in, and the static Input functions are read
 * afterwards. A pushed event therefore shows only after the next Frame, and edges such as Down and
 * Up belong to the frame just run. Input's state is static, so the fixture resets it around a
 * test.
 */
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "support/RuntimeFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Input;
using engine::InputBinding;
using engine::LogCapture;
using engine::LogLevel;
using engine::TouchPhase;

// A named button's state in one frame.
struct Edges {
    bool Held;
    // True in the frame where a press begins; Up likewise marks the frame where it ends, and Held
    // is then already false.
    bool Down;
    bool Up;
    friend bool operator==(const Edges&, const Edges&) = default;
};

// GoogleTest finds this by argument-dependent lookup to print a failed comparison, so it has to
// stay in the namespace of Edges.
void PrintTo(const Edges& edges, std::ostream* out)
{
    *out << "{held " << edges.Held << ", down " << edges.Down << ", up " << edges.Up << "}";
}

// Drives real frames with SDL's event queue (no video) and the input system, so that synthetic
// SDL events travel the same path as a device's.
class InputTest : public chase::testing::RuntimeTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        Input::Reset();
        m_Runtime.AddSystem(m_Input);
    }

    void TearDown() override
    {
        // m_Input is destroyed before the base class's m_Runtime, so it is taken out of the
        // runtime while both still exist.
        m_Runtime.RemoveSystem(m_Input);
        Input::Reset();
        SDL_Quit();
    }

    // SDL_PushEvent gives 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on failure. SDL copies the event, so the by-value parameter may go out of scope.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    static void Key(SDL_Scancode key, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = key;
        Push(event);
    }

    static void PadButton(SDL_GameControllerButton button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        event.cbutton.button = static_cast<Uint8>(button);
        Push(event);
    }

    static void PadAxis(SDL_GameControllerAxis axis, Sint16 value)
    {
        SDL_Event event{};
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.axis = static_cast<Uint8>(axis);
        event.caxis.value = value;
        Push(event);
    }

    // type chooses between down, motion and up. x and y are fractions of the screen, with y
    // growing downwards as SDL gives them.
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y)
    {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        Push(event);
    }

    static void MouseMotion(int x, int y, int dx, int dy)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        Push(event);
    }

    static void MouseButton(Uint8 button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        Push(event);
    }

    static void WindowEvent(SDL_WindowEventID id)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(id);
        Push(event);
    }

    static Edges ButtonEdges(const char* name)
    {
        return {Input::GetButton(name), Input::GetButtonDown(name), Input::GetButtonUp(name)};
    }

    void Frame() { m_Runtime.RunFrame(); }

    engine::InputSystem m_Input;
};

struct ButtonSource {
    const char* Name;
    bool Gamepad;
    // An SDL_Scancode, or an SDL_GameControllerButton when Gamepad is true.
    int Code;
};

// A name with several sources here has one row for each, so they are tried one at a time. Attack's
// left mouse button is left out because it counts only while the mouse is captured.
constexpr ButtonSource DefaultSources[] = {
    {"Jump", false, SDL_SCANCODE_SPACE},
    {"Crouch", false, SDL_SCANCODE_C},
    {"Crouch", false, SDL_SCANCODE_LCTRL},
    {"Run", false, SDL_SCANCODE_LSHIFT},
    {"Cancel", false, SDL_SCANCODE_ESCAPE},
    {"Jump", true, SDL_CONTROLLER_BUTTON_A},
    {"Crouch", true, SDL_CONTROLLER_BUTTON_B},
    {"Run", true, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"Attack", true, SDL_CONTROLLER_BUTTON_X},
};

TEST_F(InputTest, NamedButtonEdgesLastExactlyOneFrame)
{
    for (const ButtonSource& source : DefaultSources) {
        SCOPED_TRACE(testing::Message() << source.Name << (source.Gamepad ? " gamepad " : " key ") << source.Code);
        const auto press = [&](bool down) {
            if (source.Gamepad) {
                PadButton(static_cast<SDL_GameControllerButton>(source.Code), down);
            } else {
                Key(static_cast<SDL_Scancode>(source.Code), down);
            }
        };
        press(true);
        Frame();
        EXPECT_EQ(ButtonEdges(source.Name), (Edges{true, true, false}));
        Frame();
        EXPECT_EQ(ButtonEdges(source.Name), (Edges{true, false, false}));
        press(false);
        Frame();
        EXPECT_EQ(ButtonEdges(source.Name), (Edges{false, false, true}));
        // An idle frame clears the Up edge, so the next row starts from rest even when it has the
        // same name.
        Frame();
        EXPECT_EQ(ButtonEdges(source.Name), (Edges{false, false, false}));
    }
}

TEST_F(InputTest, APressAndReleaseBetweenTwoFramesIsHeldForOneFrame)
{
    Key(SDL_SCANCODE_SPACE, true);
    // Both events are queued before one frame. Taken at face value the key would end that frame
    // released and the press would be lost, so the release shows one frame later.
    Key(SDL_SCANCODE_SPACE, false);
    Frame();
    EXPECT_EQ(ButtonEdges("Jump"), (Edges{true, true, false}));
    EXPECT_TRUE(Input::GetKeyDown(SDL_SCANCODE_SPACE));
    Frame();
    EXPECT_EQ(ButtonEdges("Jump"), (Edges{false, false, true}));
    EXPECT_TRUE(Input::GetKeyUp(SDL_SCANCODE_SPACE));
}

TEST_F(InputTest, TwoSourcesOfOneButtonMakeOnePress)
{
    Key(SDL_SCANCODE_C, true);
    Frame();
    // Crouch is already held through C, so B adds no second Down edge.
    PadButton(SDL_CONTROLLER_BUTTON_B, true);
    Frame();
    EXPECT_EQ(ButtonEdges("Crouch"), (Edges{true, false, false}));
    // B still holds the button, so letting go of C gives no Up; that comes with the last source
    // released.
    Key(SDL_SCANCODE_C, false);
    Frame();
    EXPECT_EQ(ButtonEdges("Crouch"), (Edges{true, false, false}));
    PadButton(SDL_CONTROLLER_BUTTON_B, false);
    Frame();
    EXPECT_EQ(ButtonEdges("Crouch"), (Edges{false, false, true}));
}

TEST_F(InputTest, MouseButtonsCountForNamedButtonsOnlyWhileCaptured)
{
    MouseButton(SDL_BUTTON_LEFT, true);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(engine::MouseButton::Left));
    EXPECT_FALSE(Input::GetButton("Attack"));

    // The left button is still down from before. Capturing the mouse makes it count, so Attack
    // gets its Down edge with no new event.
    Input::SetMouseCaptured(true);
    Frame();
    EXPECT_EQ(ButtonEdges("Attack"), (Edges{true, true, false}));
    MouseButton(SDL_BUTTON_LEFT, false);
    Frame();
    EXPECT_EQ(ButtonEdges("Attack"), (Edges{false, false, true}));
}

struct AxisCase {
    const char* Description;
    std::vector<SDL_Scancode> Keys;
    SDL_GameControllerAxis Stick;
    Sint16 StickValue;
    float Horizontal;
    float Vertical;
};

TEST_F(InputTest, MovementAxesTakeTheSourcePushedFurthest)
{
    // A stick value divided by 32767 gives its deflection: -19660 is about -0.6 and 6000 about
    // 0.18, inside the 0.2 dead zone. Key and stick are not added up: D at 1 against the stick at
    // -0.5 gives 1, not 0.5. Opposite keys do cancel, and a letter pair that cancels leaves the
    // arrows in effect.
    const AxisCase cases[] = {
        {"D", {SDL_SCANCODE_D}, SDL_CONTROLLER_AXIS_LEFTX, 0, 1.0f, 0.0f},
        {"left arrow", {SDL_SCANCODE_LEFT}, SDL_CONTROLLER_AXIS_LEFTX, 0, -1.0f, 0.0f},
        {"A and D cancel", {SDL_SCANCODE_A, SDL_SCANCODE_D}, SDL_CONTROLLER_AXIS_LEFTX, 0, 0.0f, 0.0f},
        {"W and S cancel, arrow right", {SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_RIGHT},
         SDL_CONTROLLER_AXIS_LEFTX, 0, 1.0f, 0.0f},
        {"S", {SDL_SCANCODE_S}, SDL_CONTROLLER_AXIS_LEFTX, 0, 0.0f, -1.0f},
        {"stick full right", {}, SDL_CONTROLLER_AXIS_LEFTX, 32767, 1.0f, 0.0f},
        // (0.6 - 0.2 dead zone) / 0.8 of the live range.
        {"stick 0.6 left", {}, SDL_CONTROLLER_AXIS_LEFTX, -19660, -0.5f, 0.0f},
        {"stick inside the dead zone", {}, SDL_CONTROLLER_AXIS_LEFTX, 6000, 0.0f, 0.0f},
        // SDL's stick y grows downwards: pushed up is forward.
        {"stick full up", {}, SDL_CONTROLLER_AXIS_LEFTY, -32767, 0.0f, 1.0f},
        {"key beats a smaller opposite stick", {SDL_SCANCODE_D}, SDL_CONTROLLER_AXIS_LEFTX, -19660, 1.0f, 0.0f},
    };
    for (const AxisCase& testCase : cases) {
        SCOPED_TRACE(testCase.Description);
        for (SDL_Scancode key : testCase.Keys) {
            Key(key, true);
        }
        PadAxis(testCase.Stick, testCase.StickValue);
        Frame();
        EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), testCase.Horizontal, 1e-4f);
        EXPECT_NEAR(Input::GetAxisRaw("Vertical"), testCase.Vertical, 1e-4f);
        // Everything is let go and read as exactly 0, so no case leaks into the next.
        for (SDL_Scancode key : testCase.Keys) {
            Key(key, false);
        }
        PadAxis(testCase.Stick, 0);
        Frame();
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f);
    }
}

TEST_F(InputTest, SmoothedAxisFollowsAtThreeUnitsPerSecondAndSnapsOnReversal)
{
    Key(SDL_SCANCODE_D, true);
    Frame();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.05f, 1e-5f); // 3 / 60
    m_Runtime.RunFrames(9);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 1e-5f);
    Key(SDL_SCANCODE_D, false);
    Key(SDL_SCANCODE_A, true);
    // Gliding from 0.5 would give 0.45 here.
    Frame();
    // Reversing starts again from 0 instead of gliding back through it.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.05f, 1e-5f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
}

TEST_F(InputTest, LookAxesAddMouseMotionWhileCapturedAndTheRightStick)
{
    MouseMotion(100, 100, 10, -4);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f) << "an uncaptured mouse points, it does not look";
    // SDL's y step of -4 means upwards, which is reported as +4.
    EXPECT_EQ(Input::MouseDelta(), engine::Vector2(10.0f, 4.0f));

    Input::SetMouseCaptured(true);
    MouseMotion(110, 96, 10, -4);
    Frame();
    EXPECT_NEAR(Input::GetAxisRaw("Mouse X"), 1.5f, 1e-5f); // 10 points * 0.15 degrees
    EXPECT_NEAR(Input::GetAxisRaw("Mouse Y"), 0.6f, 1e-5f); // moved up 4 points
    // A frame without motion reads 0: the mouse gives steps and not a held position.
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f);

    PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    MouseMotion(120, 96, 10, 0);
    Frame();
    EXPECT_NEAR(Input::GetAxisRaw("Mouse X"), 1.5f + 3.0f, 1e-4f); // 180 degrees/s for 1/60 s
    // The look axis is not smoothed: at three units per second a jump to 4.5 would take many
    // frames.
    EXPECT_EQ(Input::GetAxis("Mouse X"), Input::GetAxisRaw("Mouse X"));
}

TEST_F(InputTest, FingersReportTheirPhasesFrameByFrame)
{
    Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).FingerId, 7);
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Began);
    // Fractions of the 1920 x 1080 screen, y flipped to grow upwards.
    EXPECT_EQ(Input::GetTouch(0).Position, engine::Vector2(480.0f, 270.0f));

    Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Moved);
    // From (480, 270) to the centre at (960, 540).
    EXPECT_EQ(Input::GetTouch(0).DeltaPosition, engine::Vector2(480.0f, 270.0f));

    Frame();
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).DeltaPosition, engine::Vector2(0.0f, 0.0f));

    Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    Frame();
    // A lifted finger is still listed for one frame, so that Ended can be seen, and is gone in the
    // next.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, AQuickTapBeginsInOneFrameAndEndsInTheNext)
{
    Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f);
    Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f);
    // Finger 1 comes and goes before a frame has run; its Ended is held over so that Began is not
    // lost.
    Finger(SDL_FINGERUP, 1, 0.1f, 0.1f);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(1).Phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).Phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).Phase, TouchPhase::Stationary);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    // Finger 2 has moved from index 1 to 0, so an index does not identify a finger from frame to
    // frame; FingerId does.
    EXPECT_EQ(Input::GetTouch(0).FingerId, 2);
}

TEST_F(InputTest, ScriptedInputHoldsUntilChangedAndCombinesWithDevices)
{
    Input::SetScriptedButton("Jump", true);
    Input::SetScriptedAxis("Horizontal", 0.5f);
    // A scripted look value stays in force from frame to frame, unlike mouse motion, which lasts
    // one.
    Input::SetScriptedAxis("Mouse X", 2.0f);
    Frame();
    EXPECT_EQ(ButtonEdges("Jump"), (Edges{true, true, false}));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.5f);
    Frame();
    EXPECT_EQ(ButtonEdges("Jump"), (Edges{true, false, false}));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.5f);
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 2.0f);

    // The key's -1 beats the scripted 0.5 and is not added to it.
    Key(SDL_SCANCODE_A, true);
    Input::SetScriptedButton("Jump", false);
    Frame();
    EXPECT_EQ(ButtonEdges("Jump"), (Edges{false, false, true}));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);

    Key(SDL_SCANCODE_A, false);
    Input::ClearScripted();
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f);
}

TEST_F(InputTest, OnScreenControlsCombineWithTheDevicesAndLetGoWithTheFocus)
{
    // The stick holds its value, the look area's degrees last one frame, a tap holds one frame.
    Input::SetOnScreenAxis("Vertical", 0.6f);
    Input::AddOnScreenLook("Mouse X", 3.0f);
    // Look steps within a frame add up: 3 + 1.5 = 4.5.
    Input::AddOnScreenLook("Mouse X", 1.5f);
    Input::SetOnScreenButton("Jump", true);
    Input::SetOnScreenButton("Jump", false);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.6f);
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 4.5f);
    EXPECT_EQ(ButtonEdges("Jump"), (Edges{true, true, false}));
    Key(SDL_SCANCODE_S, true);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), -1.0f) << "the source pushed furthest wins";
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f);
    EXPECT_EQ(ButtonEdges("Jump"), (Edges{false, false, true}));
    Key(SDL_SCANCODE_S, false);

    {
        // The capture lives only in this block, so the count covers just these two calls. Each one
        // names an axis that belongs to the other function.
        const LogCapture log;
        Input::SetOnScreenAxis("Mouse Y", 1.0f);
        Input::AddOnScreenLook("Horizontal", 1.0f);
        EXPECT_EQ(log.Count(LogLevel::Error), 2u) << "each kind of axis has its own call";
    }
    Input::SetOnScreenButton("Crouch", true);
    Frame();
    EXPECT_TRUE(Input::GetButton("Crouch"));
    // The stick is still at 0.6 and Crouch still pressed, so only the loss of focus can have
    // cleared them.
    Input::SetFocus(false);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.0f) << "losing the focus centres the stick";
    EXPECT_EQ(ButtonEdges("Crouch"), (Edges{false, false, true}));
    Input::SetFocus(true);
}

TEST_F(InputTest, UnknownNamesReadAsNothingAndAreReportedOnce)
{
    LogCapture log;
    EXPECT_FALSE(Input::GetButton("Fly"));
    EXPECT_FALSE(Input::GetButtonDown("Fly"));
    EXPECT_EQ(Input::GetAxisRaw("Sideways"), 0.0f);
    Input::SetScriptedButton("Fly", true);
    // Three calls with the unknown name, two reads and one write, make one report.
    EXPECT_EQ(log.Count(LogLevel::Error, "\"Fly\""), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error, "\"Sideways\""), 1u);
}

TEST_F(InputTest, AddedButtonsTakeNewSourcesAndRefuseBadOnes)
{
    LogCapture log;
    // The unknown scancode does not cost Interact its F binding.
    Input::AddButton("Interact", {InputBinding::Key(SDL_SCANCODE_F), InputBinding::Key(SDL_SCANCODE_UNKNOWN)});
    // Jump is a name with default sources already; J works for it after this call.
    Input::AddButton("Jump", {InputBinding::Key(SDL_SCANCODE_J)});
    Input::AddButton("", {InputBinding::Key(SDL_SCANCODE_K)});
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);

    Key(SDL_SCANCODE_F, true);
    Key(SDL_SCANCODE_J, true);
    Frame();
    EXPECT_TRUE(Input::GetButtonDown("Interact"));
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
}

class FocusWatcher : public engine::Component {
public:
    std::vector<bool> Changes;

protected:
    void OnFocusChanged(bool hasFocus) override { Changes.push_back(hasFocus); }
};

TEST_F(InputTest, LosingTheFocusReleasesHeldInputAndReachesComponents)
{
    auto* watcher = engine::SceneObject::Create("Watcher")->AddComponent<FocusWatcher>();
    Key(SDL_SCANCODE_LSHIFT, true);
    Input::SetMouseCaptured(true);
    Frame();
    ASSERT_TRUE(Input::GetButton("Run"));

    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    // Shift was never released by an event; the loss of focus ends the hold and still gives an Up
    // edge.
    EXPECT_EQ(ButtonEdges("Run"), (Edges{false, false, true}));
    EXPECT_FALSE(Input::MouseCaptured());
    EXPECT_FALSE(Input::HasFocus());

    // The same change reported again (window event, then application event) is one change.
    SDL_Event background{};
    background.type = SDL_APP_WILLENTERBACKGROUND;
    Push(background);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frame();
    // The background event came while the focus was already lost, so it adds no second false.
    EXPECT_EQ(watcher->Changes, (std::vector<bool>{false, true}));
    EXPECT_TRUE(Input::HasFocus());

    // Minimised without a focus event first: the game goes to the background all the same.
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Frame();
    EXPECT_FALSE(Input::HasFocus());
    EXPECT_EQ(watcher->Changes, (std::vector<bool>{false, true, false}));
}

TEST_F(InputTest, TheQuitEventAsksTheRuntimeToQuit)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // The event only raises the request; the frame that takes it in still runs and returns.
    Frame();
    EXPECT_TRUE(m_Runtime.QuitRequested());
}

} // namespace
