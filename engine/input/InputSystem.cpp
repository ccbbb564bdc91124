/*
 * Turns SDL's event queue into one input frame: each event passes through the listeners, then the
 * application reactions, then Input, and the new state is published after the last one. Focus
 * changes go through one gate that drops repeats. Opened gamepads sit in m_Controllers with one
 * SDL open each, so removing an entry goes with closing its handle.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

InputSystem::~InputSystem()
{
    // Once the subsystem has stopped, SDL has closed the gamepads itself.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
        CloseGamepads();
    }
}

void InputSystem::CloseGamepads()
{
    for (SDL_GameController* controller : m_Controllers) {
        SDL_GameControllerClose(controller);
    }
    // Emptying the list lets the destructor run after an explicit call without closing a handle
    // twice.
    m_Controllers.clear();
}

void InputSystem::PollInput()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            Events.Invoke(event);
            HandleApplicationEvent(event);
            Input::HandleEvent(event);
        }
    }
    // Outside the check above, so scripted input advances in headless runs too.
    Input::NewFrame(Time::UnscaledDeltaTime());
}

void InputSystem::HandleApplicationEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        if (Runtime* runtime = Runtime::Current()) {
            runtime->RequestQuit();
        }
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            ChangeFocus(true);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                   event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            // Some window managers minimise without taking the focus away first.
            ChangeFocus(false);
        }
        return;
    case SDL_APP_WILLENTERBACKGROUND:
        ChangeFocus(false);
        return;
    case SDL_APP_DIDENTERFOREGROUND:
        ChangeFocus(true);
        return;
    // The which field is a device index here but an instance id on removal, hence the different
    // parameter types of the two handlers.
    case SDL_CONTROLLERDEVICEADDED:
        OpenController(event.cdevice.which);
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        CloseController(event.cdevice.which);
        return;
    default:
        return;
    }
}

void InputSystem::ChangeFocus(bool hasFocus)
{
    // Platforms repeat focus events (a window event and an application event for one change).
    if (Input::HasFocus() == hasFocus) {
        return;
    }
    // Input changes first, so a component that reads Input::HasFocus in its callback gets the new
    // value.
    Input::SetFocus(hasFocus);
    if (Runtime* runtime = Runtime::Current()) {
        runtime->RaiseFocusChanged(hasFocus);
    }
}

void InputSystem::OpenController(int deviceIndex)
{
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 || SDL_IsGameController(deviceIndex) == SDL_FALSE) {
        return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        Log::Warning("Input: the gamepad {} cannot be opened ({})", deviceIndex, SDL_GetError());
        return;
    }
    // Opening a gamepad that is already open returns the same pointer, so a device reported twice
    // is found here and keeps a single entry.
    if (std::find(m_Controllers.begin(), m_Controllers.end(), controller) == m_Controllers.end()) {
        m_Controllers.push_back(controller);
        Log::Info("Input: gamepad \"{}\" connected", SDL_GameControllerName(controller));
    } else {
        // SDL counts opens; this one is not needed.
        SDL_GameControllerClose(controller);
    }
}

void InputSystem::CloseController(SDL_JoystickID instanceId)
{
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        return;
    }
    SDL_GameController* controller = SDL_GameControllerFromInstanceID(instanceId);
    const auto found = std::find(m_Controllers.begin(), m_Controllers.end(), controller);
    // A null result means SDL has no open gamepad with this id; one that is not in the list was
    // opened elsewhere and is left to its owner.
    if (controller == nullptr || found == m_Controllers.end()) {
        return;
    }
    m_Controllers.erase(found);
    SDL_GameControllerClose(controller);
}

} // namespace engine
