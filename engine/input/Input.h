#pragma once

#include "engine/math/Vector2.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>

// The platform layer's event; only the input system hands one over.
union SDL_Event;

namespace engine {

// A keyboard key by its place on the keyboard, not the character it types: the USB HID usage id
// (44 is the space bar, 26 the key where QWERTY has W). The platform's scancodes are these values.
using ScanCode = int;

// A gamepad button in the standard layout: 0 south (A), 1 east (B), 2 west (X), 3 north (Y),
// 4 Back, 5 Guide, 6 Start, 7 left stick, 8 right stick, 9 left shoulder, 10 right shoulder,
// 11-14 d-pad up, down, left, right. The platform's controller buttons are these values.
using GamepadButton = int;

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen as seen in the current frame. A finger that touched and lifted between
// two frames is reported Began in one frame and Ended in the next, so no tap is lost.
struct Touch {
    std::int64_t FingerId = 0;
    // Screen points, origin at the bottom-left corner, y up.
    Vector2 Position;
    // Points moved since the previous frame.
    Vector2 DeltaPosition;
    TouchPhase Phase = TouchPhase::Began;
};

// One physical source of a named button.
struct InputBinding {
    enum class Device { Key, Mouse, GamepadButton };

    Device Source = Device::Key;
    // A ScanCode, a MouseButton or a GamepadButton, by Source.
    int Code = 0;

    static constexpr InputBinding Key(ScanCode key) { return {Device::Key, key}; }
    static constexpr InputBinding Mouse(MouseButton button) { return {Device::Mouse, static_cast<int>(button)}; }
    static constexpr InputBinding Gamepad(GamepadButton button) { return {Device::GamepadButton, button}; }
};

// The input devices of the application, read by game code by name. State changes only when a
// frame begins (NewFrame), so every query gives the same answer all through a frame.
//
// Named axes (GetAxisRaw; GetAxis is the same value smoothed for the two movement axes):
//   "Horizontal"  A/D, Left/Right arrows, left stick x          -1 left .. 1 right
//   "Vertical"    W/S, Up/Down arrows, left stick y             -1 back .. 1 forward
//   "Mouse X"     mouse x motion while captured, right stick x  degrees this frame, + right
//   "Mouse Y"     mouse y motion while captured, right stick y  degrees this frame, + up
// Keys and sticks of one movement axis do not add up: the source pushed furthest wins. The look
// axes add mouse and stick. GetAxis moves the movement axes towards the raw value at 3 units/s
// (snapping through 0 when the direction reverses); the look axes are never smoothed.
//
// Named buttons (GetButton held, GetButtonDown pressed this frame, GetButtonUp released this
// frame; each edge is true in exactly one frame):
//   "Jump" Space / gamepad A      "Crouch" C, Left Ctrl / B     "Run" Left Shift / left bumper
//   "Attack" F, left mouse / X    "Cancel" Escape / Back
// Mouse buttons count towards named buttons only while the mouse is captured; otherwise the
// pointer belongs to the UI.
//
// Scripted input (headless runs, tests, autopilots) is one more device: SetScriptedAxis and
// SetScriptedButton values hold until changed or cleared and combine with the others as above.
//
// The on-screen controls (the touch stick, look area and buttons the UI draws, worked by fingers
// or the mouse) are another: SetOnScreenAxis holds a movement axis like a stick, AddOnScreenLook
// adds degrees to a look axis for the next frame, SetOnScreenButton presses and releases a named
// button (a press and release between two frames still holds it for one frame). Like every
// device they are read when the next frame begins.
class Input {
public:
    // Named axes and buttons. An unknown name logs one error (per name) and reads as 0 / false.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static bool HasAxis(std::string_view name);
    static bool HasButton(std::string_view name);
    // Adds a named button, or more sources to an existing one. Refused with a logged error when
    // the name is empty or the button table (32 buttons, 8 sources each) is full.
    static void AddButton(std::string_view name, std::initializer_list<InputBinding> bindings);

    // Devices directly.
    static bool GetKey(ScanCode key);
    static bool GetKeyDown(ScanCode key);
    static bool GetKeyUp(ScanCode key);
    static bool GetMouseButton(MouseButton button);
    static bool GetMouseButtonDown(MouseButton button);
    static bool GetMouseButtonUp(MouseButton button);
    static bool GetGamepadButton(GamepadButton button);
    // Screen points, origin bottom-left, y up.
    static Vector2 MousePosition();
    // Points the mouse moved during the previous frame (y up), captured or not.
    static Vector2 MouseDelta();
    // Wheel notches during the previous frame, positive away from the user.
    static float MouseScrollDelta();
    static int TouchCount();
    // index in [0, TouchCount()).
    static const Touch& GetTouch(int index);

    // Captured: the cursor is hidden and held in the window (relative mode), and mouse motion
    // turns the look axes. Losing the window focus releases the capture.
    static void SetMouseCaptured(bool captured);
    static bool MouseCaptured();
    // Degrees of look per point of mouse motion (default 0.15).
    static float MouseSensitivity();
    static void SetMouseSensitivity(float degreesPerPoint);
    // Degrees per second of look at full right-stick deflection (default 180).
    static float StickLookSpeed();
    static void SetStickLookSpeed(float degreesPerSecond);

    // Size of the screen in points, for touch positions (SDL reports them as fractions) and for
    // flipping y. The window sets it; headless runs keep 1920 x 1080.
    static void SetScreenSize(Vector2 points);
    static Vector2 ScreenSize();
    static bool HasFocus();

    // On-screen controls device. Movement axes only for SetOnScreenAxis (-1..1), look axes only
    // for AddOnScreenLook (degrees); a wrong kind is refused with a logged error.
    static void SetOnScreenAxis(std::string_view name, float value);
    static void AddOnScreenLook(std::string_view name, float degrees);
    static void SetOnScreenButton(std::string_view name, bool down);
    // Whether the on-screen touch controls should show: set by the application (a touch device,
    // or asked for on the command line) and by the first finger on a real touch screen.
    static bool TouchControlsWanted();
    static void SetTouchControlsWanted(bool wanted);

    // Scripted device.
    static void SetScriptedAxis(std::string_view name, float value);
    static void SetScriptedButton(std::string_view name, bool down);
    static void ClearScripted();

    // Driving, called by InputSystem: events between frames, then NewFrame once per frame with the
    // unscaled frame delta (s), which publishes the new state and its edges.
    static void HandleEvent(const SDL_Event& event);
    static void NewFrame(float unscaledDeltaSeconds);
    // The window lost the focus: every held source is released (its Up edge shows in the next
    // frame), fingers are cancelled and the mouse is released.
    static void SetFocus(bool hasFocus);
    // Back to the start-up state: default bindings, nothing held, nothing scripted.
    static void Reset();
};

} // namespace engine
