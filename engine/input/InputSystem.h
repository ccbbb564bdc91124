#pragma once

#include "engine/core/Notification.h"
#include "engine/core/Runtime.h"

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <vector>

namespace engine {

// Reads the devices when a frame begins: drains SDL's event queue (when SDL's event subsystem is
// running), hands each event to the listeners of Events and then to Input, and publishes the
// frame's input state with Input::NewFrame. With SDL not started (headless runs) only the scripted
// device changes anything.
//
// Besides input, it turns SDL's application events into engine calls: quitting requests the
// runtime to quit; the window gaining or losing the focus (or being minimised, or the app going to
// the background and back) releases held input and reaches every component's OnFocusChanged. Gamepads are opened as
// they are plugged in, when SDL's game-controller subsystem runs.
class InputSystem final : public RuntimeSystem {
public:
    InputSystem() = default;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;
    ~InputSystem() override;

    void PollInput() override;
    // Closes the gamepads it opened. Call it before SDL's game-controller subsystem stops (the
    // window does, when it closes); they are opened again as SDL reports them.
    void CloseGamepads();

    // Every polled SDL event, before the input state sees it (the window, the UI backend).
    Notification<const SDL_Event&> Events;

private:
    void HandleApplicationEvent(const SDL_Event& event);
    void ChangeFocus(bool hasFocus);
    void OpenController(int deviceIndex);
    void CloseController(SDL_JoystickID instanceId);

    std::vector<SDL_GameController*> m_Controllers;
};

} // namespace engine
