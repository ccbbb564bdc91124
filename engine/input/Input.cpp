/*
 * Turns SDL keyboard, mouse, gamepad and finger events, plus scripted and on-screen input, into
 * per-frame values that game code polls by name or by device. Events and setters only record what
 * changed; NewFrame then publishes one consistent snapshot, so the polled button, axis, motion and
 * touch values hold still between two calls of it. Everything lives in one shared state, which
 * fills itself with default axes and buttons on first use and goes back to them on Reset. Feed a
 * frame's events before calling NewFrame; what arrives later shows up a frame late.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <string>
#include <vector>

namespace engine {

namespace {

constexpr int MaxButtons = 32;
constexpr int MaxBindings = 8;
constexpr int MaxFingers = 10;
constexpr int MouseButtonCount = 3;
// Stick deflection below this reads as 0; the rest is rescaled to reach 1 at full deflection.
constexpr float StickDeadZone = 0.2f;
// Rate (units/s) at which GetAxis follows the raw movement axes.
constexpr float AxisSmoothingRate = 3.0f;

// One key or button: what the events say now, and what the last two frames published. A press
// and release between two frames still counts as held for one frame.
struct SourceState {
    // Held follows the events directly; Now and Before change only in Advance, so they stay fixed
    // for the whole frame.
    bool Held = false;
    bool PressedSinceFrame = false;
    bool Now = false;
    bool Before = false;

    void Press()
    {
        Held = true;
        PressedSinceFrame = true;
    }
    void Release() { Held = false; }
    // Trace of a quick tap: press and release leave Held false and PressedSinceFrame true, so the
    // first Advance gives Now true, Before false (Down), and the second gives Now false, Before
    // true (Up). A release and new press between two frames leave Now true throughout and show no
    // edge.
    void Advance()
    {
        Before = Now;
        Now = Held || PressedSinceFrame;
        PressedSinceFrame = false;
    }
    bool Down() const { return Now && !Before; }
    bool Up() const { return !Now && Before; }
};

// Now and Before belong to the button as a whole, not to one source: pressing a second bound key
// while the first is held gives no second down edge. The name is an owned string, because
// AddButton accepts a view that may not outlive the call.
struct NamedButton {
    std::string Name;
    std::array<InputBinding, MaxBindings> Bindings{};
    int BindingCount = 0;
    bool Scripted = false;
    SourceState OnScreen;
    bool Now = false;
    bool Before = false;
};

// Movement axes are positions from -1 to 1 that persist; look axes are turns in degrees for one
// frame and are not clamped.
enum class AxisKind { Movement, Look };

// Name is a view, so it must point at text that outlives the state; the defaults use string
// literals. Key slots left zeroed equal SDL_SCANCODE_UNKNOWN, which AdvanceAxis skips.
struct NamedAxis {
    std::string_view Name;
    AxisKind Kind = AxisKind::Movement;
    std::array<SDL_Scancode, 2> PositiveKeys{};
    std::array<SDL_Scancode, 2> NegativeKeys{};
    SDL_GameControllerAxis Stick = SDL_CONTROLLER_AXIS_INVALID;
    // SDL sticks report y growing downwards; -1 turns that into "forward / up is positive".
    float StickSign = 1.0f;
    // 0: mouse x, 1: mouse y (look axes only).
    int MouseComponent = 0;
    // Stays until it is set again or cleared. A movement axis treats it as a deflection, a look
    // axis adds it in full on each frame, without scaling by frame time.
    float Scripted = 0.0f;
    // Movement axes: the on-screen stick's value, held until changed. Look axes: degrees of
    // on-screen look gathered since the last frame.
    float OnScreen = 0.0f;
    float Raw = 0.0f;
    float Smoothed = 0.0f;
};

// The live record of one finger between frames. The pending flags can be set together, and
// AdvanceTouches reports them one phase per frame, so a short tap still shows both its beginning
// and its end.
struct Finger {
    std::int64_t Id = 0;
    Vector2 Position;
    Vector2 PendingDelta;
    bool BeganPending = false;
    bool MovedPending = false;
    bool EndedPending = false;
    bool Canceled = false;
    // Reported Ended or Canceled in the current frame; removed when the next frame begins.
    bool Finished = false;
};

// Fields named Pending gather input between frames; NewFrame moves them into their published
// partners and clears them. Fingers is the working list that events change, Touches the snapshot
// that callers read.
struct State {
    std::array<SourceState, SDL_NUM_SCANCODES> Keys{};
    std::array<SourceState, MouseButtonCount> Mouse{};
    std::array<SourceState, SDL_CONTROLLER_BUTTON_MAX> Pad{};
    std::array<float, SDL_CONTROLLER_AXIS_MAX> PadAxes{};

    Vector2 MousePosition;
    Vector2 PendingMouseDelta;
    Vector2 MouseDelta;
    float PendingScroll = 0.0f;
    float Scroll = 0.0f;
    bool MouseCaptured = false;
    float MouseSensitivity = 0.15f;
    float StickLookSpeed = 180.0f;

    std::vector<NamedButton> Buttons;
    std::array<NamedAxis, 4> Axes{};

    std::array<Finger, MaxFingers> Fingers{};
    int FingerCount = 0;
    std::array<Touch, MaxFingers> Touches{};
    int TouchCount = 0;

    Vector2 ScreenSize{1920.0f, 1080.0f};
    bool HasFocus = true;
    bool TouchControlsWanted = false;
    bool DefaultsInstalled = false;
    std::vector<std::string> ReportedUnknownNames;
};

// The bare state, without the defaults. Helpers reached while the defaults are being installed use
// this, since going through Ready would be needless there; public entry points other than Reset go
// through Ready first.
State& Current()
{
    static State state;
    return state;
}

// Queries run every frame, so a misspelled name would flood the log; a name is logged once and
// then remembered until Reset.
void ReportUnknown(std::string_view kind, std::string_view name)
{
    State& state = Current();
    if (std::find(state.ReportedUnknownNames.begin(), state.ReportedUnknownNames.end(), name) !=
        state.ReportedUnknownNames.end()) {
        return;
    }
    state.ReportedUnknownNames.emplace_back(name);
    Log::Error("Input: there is no {} named \"{}\"", kind, name);
}

NamedAxis* FindAxis(std::string_view name)
{
    for (NamedAxis& axis : Current().Axes) {
        if (axis.Name == name) {
            return &axis;
        }
    }
    return nullptr;
}

NamedButton* FindButton(std::string_view name)
{
    for (NamedButton& button : Current().Buttons) {
        if (button.Name == name) {
            return &button;
        }
    }
    return nullptr;
}

NamedAxis* AxisOrReport(std::string_view name)
{
    NamedAxis* axis = FindAxis(name);
    if (axis == nullptr) {
        ReportUnknown("axis", name);
    }
    return axis;
}

NamedButton* ButtonOrReport(std::string_view name)
{
    NamedButton* button = FindButton(name);
    if (button == nullptr) {
        ReportUnknown("button", name);
    }
    return button;
}

float ApplyDeadZone(float value)
{
    const float magnitude = Mathf::Abs(value);
    if (magnitude <= StickDeadZone) {
        return 0.0f;
    }
    return Mathf::Sign(value) * Mathf::Min(1.0f, (magnitude - StickDeadZone) / (1.0f - StickDeadZone));
}

// The value pushed furthest from 0 wins.
float Furthest(float a, float b) { return Mathf::Abs(b) > Mathf::Abs(a) ? b : a; }

// Indexes the tables without a range check, so it relies on AddButton having stored nothing that
// BindingIsValid refuses.
bool BindingNow(const InputBinding& binding)
{
    const State& state = Current();
    switch (binding.Source) {
    case InputBinding::Device::Key:
        return state.Keys[static_cast<std::size_t>(binding.Code)].Now;
    case InputBinding::Device::Mouse:
        // A mouse button counts for a named button only while the mouse is captured.
        // GetMouseButton has no such condition and still sees clicks of a free cursor.
        return state.MouseCaptured && state.Mouse[static_cast<std::size_t>(binding.Code)].Now;
    case InputBinding::Device::GamepadButton:
        return state.Pad[static_cast<std::size_t>(binding.Code)].Now;
    }
    return false;
}

bool BindingIsValid(const InputBinding& binding)
{
    switch (binding.Source) {
    case InputBinding::Device::Key:
        return binding.Code > SDL_SCANCODE_UNKNOWN && binding.Code < SDL_NUM_SCANCODES;
    case InputBinding::Device::Mouse:
        return binding.Code >= 0 && binding.Code < MouseButtonCount;
    case InputBinding::Device::GamepadButton:
        return binding.Code >= 0 && binding.Code < SDL_CONTROLLER_BUTTON_MAX;
    }
    return false;
}

// Needs this frame's key states and MouseDelta, so NewFrame calls it after publishing those.
void AdvanceAxis(NamedAxis& axis, float deltaSeconds)
{
    const State& state = Current();
    const float stick = axis.Stick == SDL_CONTROLLER_AXIS_INVALID
                            ? 0.0f
                            : ApplyDeadZone(state.PadAxes[static_cast<std::size_t>(axis.Stick)]) * axis.StickSign;
    if (axis.Kind == AxisKind::Look) {
        const float mouse =
            state.MouseCaptured ? state.MouseDelta[axis.MouseComponent] * state.MouseSensitivity : 0.0f;
        // The stick is a speed and is scaled by time; the mouse, scripted and on-screen parts are
        // already amounts. With the default settings, 10 points of mouse motion give 1.5 degrees,
        // and a full stick over 1/60 s adds 3, for 4.5 in all.
        axis.Raw = mouse + stick * state.StickLookSpeed * deltaSeconds + axis.Scripted + axis.OnScreen;
        axis.Smoothed = axis.Raw;
        // On-screen look is an amount to be used once; left in place, it would turn the view again
        // on the next frame.
        axis.OnScreen = 0.0f;
        return;
    }

    // Two keys of the same direction count once, hence the breaks, and opposite keys cancel: D
    // with A gives 0, D with the right arrow gives 1.
    float keys = 0.0f;
    for (SDL_Scancode key : axis.PositiveKeys) {
        if (key != SDL_SCANCODE_UNKNOWN && state.Keys[key].Now) {
            keys += 1.0f;
            break;
        }
    }
    for (SDL_Scancode key : axis.NegativeKeys) {
        if (key != SDL_SCANCODE_UNKNOWN && state.Keys[key].Now) {
            keys -= 1.0f;
            break;
        }
    }
    // Sources compete instead of adding up: a stick at -0.7 beats a scripted 0.5. On a tie the
    // earlier one stays, so keys at 1 hold against a scripted -1. The clamp is what bounds
    // scripted values, which are stored as given.
    axis.Raw = Mathf::Clamp(Furthest(Furthest(Furthest(keys, stick), axis.Scripted), axis.OnScreen), -1.0f, 1.0f);

    // On a reversal the smoothed value restarts from 0 instead of first unwinding the old
    // direction. The tests against 0 keep a released or resting axis out of this, so letting go
    // still eases back.
    if (axis.Raw != 0.0f && axis.Smoothed != 0.0f && Mathf::Sign(axis.Raw) != Mathf::Sign(axis.Smoothed)) {
        axis.Smoothed = 0.0f;
    }
    // At 3 units/s a frame of 1/60 s moves the value by 0.05, so going from rest to full takes a
    // third of a second.
    axis.Smoothed = Mathf::MoveTowards(axis.Smoothed, axis.Raw, AxisSmoothingRate * deltaSeconds);
}

void AdvanceTouches()
{
    State& state = Current();
    // Fingers that were reported Ended or Canceled last frame are gone now.
    int kept = 0;
    // Compacts in place and keeps the order of the remaining fingers. Their indices can shift
    // down, so a touch must be followed across frames by FingerId, not by its index.
    for (int i = 0; i < state.FingerCount; ++i) {
        if (!state.Fingers[i].Finished) {
            state.Fingers[kept++] = state.Fingers[i];
        }
    }
    state.FingerCount = kept;

    state.TouchCount = 0;
    for (int i = 0; i < state.FingerCount; ++i) {
        Finger& finger = state.Fingers[i];
        Touch& touch = state.Touches[state.TouchCount++];
        touch.FingerId = finger.Id;
        touch.Position = finger.Position;
        // Motion is handed over with whichever phase is reported, so movement in the frame of a
        // beginning or an end is not lost.
        touch.DeltaPosition = finger.PendingDelta;
        finger.PendingDelta = Vector2::Zero();
        if (finger.BeganPending) {
            // An end that came in the same frame waits for the next one.
            touch.Phase = TouchPhase::Began;
            // The movement so far went out with this touch's delta; leaving the flag set would
            // report Moved on the next frame even for a finger at rest. EndedPending and Canceled
            // are left alone so that they are reported next.
            finger.BeganPending = false;
            finger.MovedPending = false;
        } else if (finger.Canceled) {
            touch.Phase = TouchPhase::Canceled;
            finger.Finished = true;
        } else if (finger.EndedPending) {
            touch.Phase = TouchPhase::Ended;
            finger.Finished = true;
        } else if (finger.MovedPending) {
            touch.Phase = TouchPhase::Moved;
            finger.MovedPending = false;
        } else {
            touch.Phase = TouchPhase::Stationary;
        }
    }
}

// Finished fingers are skipped because they keep their slot until the next frame: a new press that
// reuses the id must get its own record, not revive one already reported as ended.
Finger* FindFinger(std::int64_t id)
{
    State& state = Current();
    for (int i = 0; i < state.FingerCount; ++i) {
        if (state.Fingers[i].Id == id && !state.Fingers[i].Finished) {
            return &state.Fingers[i];
        }
    }
    return nullptr;
}

// SDL reports finger positions as fractions of the window, y down.
Vector2 FingerPoint(float x, float y)
{
    // Gives points with y growing upwards, as for the mouse. On a 1920 by 1080 screen, (0.5, 0.25)
    // becomes (960, 810).
    const Vector2 screen = Current().ScreenSize;
    return {x * screen.x, (1.0f - y) * screen.y};
}

// Maps SDL's button numbers to the indices of State::Mouse; the extra buttons some mice have give
// -1, and the caller drops them.
int MouseIndex(Uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return static_cast<int>(MouseButton::Left);
    case SDL_BUTTON_RIGHT:
        return static_cast<int>(MouseButton::Right);
    case SDL_BUTTON_MIDDLE:
        return static_cast<int>(MouseButton::Middle);
    default:
        return -1;
    }
}

void SetMouseFromWindow(int x, int y)
{
    State& state = Current();
    // Window y grows downwards and is flipped against the screen height, so ScreenSize must be in
    // the same units as the event's coordinates.
    state.MousePosition = {static_cast<float>(x), state.ScreenSize.y - static_cast<float>(y)};
}

void InstallDefaults()
{
    State& state = Current();
    // Set before anything else: AddButton below calls Ready, which would start this function
    // again, without end, if the flag were still false.
    state.DefaultsInstalled = true;
    state.Axes[0] = NamedAxis{.Name = "Horizontal",
                              .Kind = AxisKind::Movement,
                              .PositiveKeys = {SDL_SCANCODE_D, SDL_SCANCODE_RIGHT},
                              .NegativeKeys = {SDL_SCANCODE_A, SDL_SCANCODE_LEFT},
                              .Stick = SDL_CONTROLLER_AXIS_LEFTX,
                              .StickSign = 1.0f};
    state.Axes[1] = NamedAxis{.Name = "Vertical",
                              .Kind = AxisKind::Movement,
                              .PositiveKeys = {SDL_SCANCODE_W, SDL_SCANCODE_UP},
                              .NegativeKeys = {SDL_SCANCODE_S, SDL_SCANCODE_DOWN},
                              .Stick = SDL_CONTROLLER_AXIS_LEFTY,
                              .StickSign = -1.0f};
    state.Axes[2] = NamedAxis{.Name = "Mouse X",
                              .Kind = AxisKind::Look,
                              .Stick = SDL_CONTROLLER_AXIS_RIGHTX,
                              .StickSign = 1.0f,
                              .MouseComponent = 0};
    state.Axes[3] = NamedAxis{.Name = "Mouse Y",
                              .Kind = AxisKind::Look,
                              .Stick = SDL_CONTROLLER_AXIS_RIGHTY,
                              .StickSign = -1.0f,
                              .MouseComponent = 1};

    // Room for the maximum is taken at once and AddButton refuses to go beyond it, so adding a
    // button does not move the others in memory.
    state.Buttons.reserve(MaxButtons);
    Input::AddButton("Jump", {InputBinding::Key(SDL_SCANCODE_SPACE), InputBinding::Gamepad(SDL_CONTROLLER_BUTTON_A)});
    Input::AddButton("Crouch", {InputBinding::Key(SDL_SCANCODE_C), InputBinding::Key(SDL_SCANCODE_LCTRL),
                                InputBinding::Gamepad(SDL_CONTROLLER_BUTTON_B)});
    Input::AddButton("Run", {InputBinding::Key(SDL_SCANCODE_LSHIFT),
                             InputBinding::Gamepad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER)});
    Input::AddButton("Attack", {InputBinding::Key(SDL_SCANCODE_F), InputBinding::Mouse(MouseButton::Left),
                                InputBinding::Gamepad(SDL_CONTROLLER_BUTTON_X)});
    Input::AddButton("Cancel",
                     {InputBinding::Key(SDL_SCANCODE_ESCAPE), InputBinding::Gamepad(SDL_CONTROLLER_BUTTON_BACK)});
}

// The start-up state is built on first use, so that the queries work before any Reset.
State& Ready()
{
    State& state = Current();
    if (!state.DefaultsInstalled) {
        InstallDefaults();
    }
    return state;
}

bool KeyInRange(ScanCode key) { return key > SDL_SCANCODE_UNKNOWN && key < SDL_NUM_SCANCODES; }

// Gives null for a value outside the three known buttons, which the callers read as not pressed.
const SourceState* MouseState(MouseButton button)
{
    const int index = static_cast<int>(button);
    return index >= 0 && index < MouseButtonCount ? &Ready().Mouse[static_cast<std::size_t>(index)] : nullptr;
}

// Stages of Input::HandleEvent, one per device event. Each records what the event changes; the
// frame's state and its edges are published by NewFrame.

void HandleKey(const SDL_KeyboardEvent& event)
{
    const ScanCode key = event.keysym.scancode;
    // Key repeats are dropped: after a focus loss has released a key, a repeat would otherwise
    // press it again without a new key press.
    if (!KeyInRange(key) || event.repeat != 0) {
        return;
    }
    SourceState& source = Ready().Keys[static_cast<std::size_t>(key)];
    if (event.type == SDL_KEYDOWN) {
        source.Press();
    } else {
        source.Release();
    }
}

void HandleMouseMotion(const SDL_MouseMotionEvent& event)
{
    // Touches arrive as fingers; SDL's mouse copies of them would click twice.
    if (event.which == SDL_TOUCH_MOUSEID) {
        return;
    }
    SetMouseFromWindow(event.x, event.y);
    // Adds up, because several motion events can arrive within one frame. The sign of y is turned
    // so that moving the mouse up is positive.
    Ready().PendingMouseDelta += Vector2(static_cast<float>(event.xrel), -static_cast<float>(event.yrel));
}

void HandleMouseButton(const SDL_MouseButtonEvent& event)
{
    if (event.which == SDL_TOUCH_MOUSEID) {
        return;
    }
    const int index = MouseIndex(event.button);
    if (index < 0) {
        return;
    }
    SetMouseFromWindow(event.x, event.y);
    SourceState& source = Ready().Mouse[static_cast<std::size_t>(index)];
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        source.Press();
    } else {
        source.Release();
    }
}

void HandleMouseWheel(const SDL_MouseWheelEvent& event)
{
    if (event.which == SDL_TOUCH_MOUSEID) {
        return;
    }
    // SDL marks a flipped ("natural") wheel by direction and reports its values reversed; negating
    // them gives the same sign for both kinds.
    Ready().PendingScroll += event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.preciseY : event.preciseY;
}

// The event's controller id is not looked at, so several gamepads act together as one.
void HandleGamepadButton(const SDL_ControllerButtonEvent& event)
{
    const int button = event.button;
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) {
        return;
    }
    SourceState& source = Ready().Pad[static_cast<std::size_t>(button)];
    if (event.type == SDL_CONTROLLERBUTTONDOWN) {
        source.Press();
    } else {
        source.Release();
    }
}

void HandleGamepadAxis(const SDL_ControllerAxisEvent& event)
{
    const int axis = event.axis;
    if (axis >= 0 && axis < SDL_CONTROLLER_AXIS_MAX) {
        // SDL's range is -32768 to 32767, so full negative deflection divides to slightly below -1
        // and needs the clamp. The dead zone is applied later, in AdvanceAxis.
        Ready().PadAxes[static_cast<std::size_t>(axis)] =
            Mathf::Clamp(static_cast<float>(event.value) / 32767.0f, -1.0f, 1.0f);
    }
}

void HandleFinger(const SDL_TouchFingerEvent& event)
{
    const Uint32 type = event.type;
    State& state = Ready();
    Finger* finger = FindFinger(event.fingerId);
    const Vector2 position = FingerPoint(event.x, event.y);
    if (type == SDL_FINGERDOWN) {
        // A real touch screen in use: the on-screen controls are wanted from now on. (SDL's
        // copies of mouse presses as touches come from SDL_MOUSE_TOUCHID.)
        if (event.touchId != SDL_MOUSE_TOUCHID) {
            state.TouchControlsWanted = true;
        }
        if (finger == nullptr) {
            // With ten fingers tracked a further one is ignored, and its later motion and lift
            // find no record and are dropped too. Finished fingers count towards the limit until
            // the next frame.
            if (state.FingerCount == MaxFingers) {
                return;
            }
            finger = &state.Fingers[state.FingerCount++];
        }
        *finger = Finger{};
        // A press of an id that is still tracked starts its record over in the same slot, so down,
        // up and down again within one frame is reported as a single new touch.
        finger->Id = event.fingerId;
        finger->Position = position;
        finger->BeganPending = true;
        return;
    }
    if (finger == nullptr) {
        return;
    }
    // The delta is the sum of steps since the last frame, and a lift adds its final step as well.
    finger->PendingDelta += position - finger->Position;
    finger->Position = position;
    if (type == SDL_FINGERMOTION) {
        finger->MovedPending = true;
    } else {
        finger->EndedPending = true;
    }
}

} // namespace

CHASE_STARTUP_HOOK(Input::Reset);

float Input::GetAxis(std::string_view name)
{
    Ready();
    const NamedAxis* axis = AxisOrReport(name);
    return axis != nullptr ? axis->Smoothed : 0.0f;
}

float Input::GetAxisRaw(std::string_view name)
{
    Ready();
    const NamedAxis* axis = AxisOrReport(name);
    return axis != nullptr ? axis->Raw : 0.0f;
}

bool Input::GetButton(std::string_view name)
{
    Ready();
    const NamedButton* button = ButtonOrReport(name);
    return button != nullptr && button->Now;
}

bool Input::GetButtonDown(std::string_view name)
{
    Ready();
    const NamedButton* button = ButtonOrReport(name);
    return button != nullptr && button->Now && !button->Before;
}

bool Input::GetButtonUp(std::string_view name)
{
    Ready();
    const NamedButton* button = ButtonOrReport(name);
    return button != nullptr && !button->Now && button->Before;
}

bool Input::HasAxis(std::string_view name)
{
    Ready();
    return FindAxis(name) != nullptr;
}

bool Input::HasButton(std::string_view name)
{
    Ready();
    return FindButton(name) != nullptr;
}

// A name that exists already gains the new sources beside its old ones. A new button is kept even
// if none of its sources is valid, as scripts and on-screen controls can still press it.
void Input::AddButton(std::string_view name, std::initializer_list<InputBinding> bindings)
{
    State& state = Ready();
    if (name.empty()) {
        Log::Error("Input.AddButton: a button needs a name");
        return;
    }
    NamedButton* button = FindButton(name);
    if (button == nullptr) {
        if (static_cast<int>(state.Buttons.size()) == MaxButtons) {
            Log::Error("Input.AddButton: no room for \"{}\"; at most {} named buttons", name, MaxButtons);
            return;
        }
        button = &state.Buttons.emplace_back();
        button->Name = std::string(name);
    }
    for (const InputBinding& binding : bindings) {
        if (!BindingIsValid(binding)) {
            Log::Error("Input.AddButton: \"{}\" was given a source that does not exist (code {})", name,
                       binding.Code);
            // A source that does not exist is skipped and the rest are still tried; a full button
            // ends the call, keeping the sources stored so far.
            continue;
        }
        if (button->BindingCount == MaxBindings) {
            Log::Error("Input.AddButton: \"{}\" has {} sources already", name, MaxBindings);
            return;
        }
        button->Bindings[static_cast<std::size_t>(button->BindingCount++)] = binding;
    }
}

bool Input::GetKey(ScanCode key) { return KeyInRange(key) && Ready().Keys[static_cast<std::size_t>(key)].Now; }
bool Input::GetKeyDown(ScanCode key) { return KeyInRange(key) && Ready().Keys[static_cast<std::size_t>(key)].Down(); }
bool Input::GetKeyUp(ScanCode key) { return KeyInRange(key) && Ready().Keys[static_cast<std::size_t>(key)].Up(); }

bool Input::GetMouseButton(MouseButton button)
{
    const SourceState* state = MouseState(button);
    return state != nullptr && state->Now;
}

bool Input::GetMouseButtonDown(MouseButton button)
{
    const SourceState* state = MouseState(button);
    return state != nullptr && state->Down();
}

bool Input::GetMouseButtonUp(MouseButton button)
{
    const SourceState* state = MouseState(button);
    return state != nullptr && state->Up();
}

bool Input::GetGamepadButton(GamepadButton button)
{
    return button >= 0 && button < SDL_CONTROLLER_BUTTON_MAX && Ready().Pad[static_cast<std::size_t>(button)].Now;
}

Vector2 Input::MousePosition() { return Ready().MousePosition; }
Vector2 Input::MouseDelta() { return Ready().MouseDelta; }
float Input::MouseScrollDelta() { return Ready().Scroll; }
int Input::TouchCount() { return Ready().TouchCount; }

// The index must be below this frame's TouchCount. The reference points into the shared snapshot,
// which the next NewFrame overwrites, so copy the touch to keep it longer.
const Touch& Input::GetTouch(int index)
{
    const State& state = Ready();
    assert(index >= 0 && index < state.TouchCount);
    return state.Touches[static_cast<std::size_t>(index)];
}

void Input::SetMouseCaptured(bool captured)
{
    State& state = Ready();
    if (state.MouseCaptured == captured) {
        return;
    }
    state.MouseCaptured = captured;
    // Motion gathered before the capture is not a look.
    state.PendingMouseDelta = Vector2::Zero();
    // SDL is asked only when its video part is running, so the flag also works without a window.
    // If SDL refuses, the flag keeps its new value and only a warning is logged.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) != 0) {
        Log::Warning("Input: the mouse cannot be captured here ({})", SDL_GetError());
    }
}

bool Input::MouseCaptured() { return Ready().MouseCaptured; }
float Input::MouseSensitivity() { return Ready().MouseSensitivity; }

void Input::SetMouseSensitivity(float degreesPerPoint)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is refused along
    // with zero and negative values.
    if (!(degreesPerPoint > 0.0f)) {
        Log::Error("Input.SetMouseSensitivity: must be positive, not {}", degreesPerPoint);
        return;
    }
    Ready().MouseSensitivity = degreesPerPoint;
}

float Input::StickLookSpeed() { return Ready().StickLookSpeed; }

void Input::SetStickLookSpeed(float degreesPerSecond)
{
    if (!(degreesPerSecond > 0.0f)) {
        Log::Error("Input.SetStickLookSpeed: must be positive, not {}", degreesPerSecond);
        return;
    }
    Ready().StickLookSpeed = degreesPerSecond;
}

void Input::SetScreenSize(Vector2 points)
{
    if (!(points.x > 0.0f && points.y > 0.0f)) {
        Log::Error("Input.SetScreenSize: the size must be positive, not {}", points);
        return;
    }
    Ready().ScreenSize = points;
}

Vector2 Input::ScreenSize() { return Ready().ScreenSize; }
bool Input::HasFocus() { return Ready().HasFocus; }

void Input::SetScriptedAxis(std::string_view name, float value)
{
    Ready();
    if (NamedAxis* axis = AxisOrReport(name)) {
        // NaN or infinity becomes 0; a NaN let in here would reach the smoothed value and stay
        // there from frame to frame.
        axis->Scripted = std::isfinite(value) ? value : 0.0f;
    }
}

void Input::SetScriptedButton(std::string_view name, bool down)
{
    Ready();
    if (NamedButton* button = ButtonOrReport(name)) {
        button->Scripted = down;
    }
}

void Input::ClearScripted()
{
    State& state = Ready();
    for (NamedAxis& axis : state.Axes) {
        axis.Scripted = 0.0f;
    }
    for (NamedButton& button : state.Buttons) {
        button.Scripted = false;
    }
}

// For movement axes, and held until the next call, so the on-screen stick must send 0 when it is
// let go.
void Input::SetOnScreenAxis(std::string_view name, float value)
{
    Ready();
    NamedAxis* axis = AxisOrReport(name);
    if (axis == nullptr) {
        return;
    }
    if (axis->Kind == AxisKind::Look) {
        Log::Error("Input.SetOnScreenAxis: \"{}\" is a look axis; on-screen look goes through AddOnScreenLook", name);
        return;
    }
    axis->OnScreen = std::isfinite(value) ? Mathf::Clamp(value, -1.0f, 1.0f) : 0.0f;
}

void Input::AddOnScreenLook(std::string_view name, float degrees)
{
    Ready();
    NamedAxis* axis = AxisOrReport(name);
    if (axis == nullptr || !std::isfinite(degrees)) {
        return;
    }
    if (axis->Kind != AxisKind::Look) {
        Log::Error("Input.AddOnScreenLook: \"{}\" is a movement axis; the on-screen stick sets it", name);
        return;
    }
    // Calls within one frame add up, and AdvanceAxis uses and clears the sum.
    axis->OnScreen += degrees;
}

void Input::SetOnScreenButton(std::string_view name, bool down)
{
    Ready();
    NamedButton* button = ButtonOrReport(name);
    if (button == nullptr) {
        return;
    }
    if (down) {
        button->OnScreen.Press();
    } else {
        button->OnScreen.Release();
    }
}

bool Input::TouchControlsWanted() { return Ready().TouchControlsWanted; }

void Input::SetTouchControlsWanted(bool wanted) { Ready().TouchControlsWanted = wanted; }

void Input::HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        HandleKey(event.key);
        return;
    case SDL_MOUSEMOTION:
        HandleMouseMotion(event.motion);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        HandleMouseButton(event.button);
        return;
    case SDL_MOUSEWHEEL:
        HandleMouseWheel(event.wheel);
        return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        HandleGamepadButton(event.cbutton);
        return;
    case SDL_CONTROLLERAXISMOTION:
        HandleGamepadAxis(event.caxis);
        return;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        HandleFinger(event.tfinger);
        return;
    default:
        return;
    }
}

// Call once per frame: a second call would use up the down and up edges before anyone had read
// them. A negative time step counts as 0, which keeps smoothing from running backwards.
void Input::NewFrame(float unscaledDeltaSeconds)
{
    State& state = Ready();
    const float deltaSeconds = Mathf::Max(0.0f, unscaledDeltaSeconds);
    // Keys, mouse and pad advance first because the named buttons and axes below are worked out
    // from their new Now values.
    for (SourceState& key : state.Keys) {
        key.Advance();
    }
    for (SourceState& button : state.Mouse) {
        button.Advance();
    }
    for (SourceState& button : state.Pad) {
        button.Advance();
    }
    state.MouseDelta = state.PendingMouseDelta;
    state.PendingMouseDelta = Vector2::Zero();
    state.Scroll = state.PendingScroll;
    state.PendingScroll = 0.0f;

    for (NamedButton& button : state.Buttons) {
        button.Before = button.Now;
        button.OnScreen.Advance();
        bool now = button.Scripted || button.OnScreen.Now;
        // One active source is enough, so the search stops at the first.
        for (int i = 0; i < button.BindingCount && !now; ++i) {
            now = BindingNow(button.Bindings[static_cast<std::size_t>(i)]);
        }
        button.Now = now;
    }
    for (NamedAxis& axis : state.Axes) {
        AdvanceAxis(axis, deltaSeconds);
    }
    AdvanceTouches();
}

// Losing focus lets go of everything, since the releases may go to another window and a key would
// otherwise stay down. The up edges appear at the next NewFrame. Scripted input is kept, and
// regaining focus does not capture the mouse again.
void Input::SetFocus(bool hasFocus)
{
    State& state = Ready();
    state.HasFocus = hasFocus;
    if (hasFocus) {
        return;
    }
    for (SourceState& key : state.Keys) {
        // Only Held is cleared: a press made since the last frame still shows as down for one
        // frame before its release.
        key.Release();
    }
    for (SourceState& button : state.Mouse) {
        button.Release();
    }
    for (SourceState& button : state.Pad) {
        button.Release();
    }
    state.PadAxes.fill(0.0f);
    for (NamedButton& button : state.Buttons) {
        button.OnScreen.Release();
    }
    for (NamedAxis& axis : state.Axes) {
        axis.OnScreen = 0.0f;
    }
    for (int i = 0; i < state.FingerCount; ++i) {
        // A finger whose beginning has not been reported yet still shows Began first and Canceled
        // the frame after.
        state.Fingers[i].Canceled = true;
    }
    SetMouseCaptured(false);
}

// Forgets added buttons, sensitivities, screen size and scripted input along with the device
// state, so callers must set their own values again afterwards.
void Input::Reset()
{
    State& state = Current();
    // Done before the state is replaced, because the fresh state says the mouse is free and
    // SetMouseCaptured(false) would then return without telling SDL.
    if (state.MouseCaptured && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
    }
    state = State{};
    InstallDefaults();
}

} // namespace engine
