// SDL on the desktop, opened the first time the game calls it (LibraryOnDemand.h): SDL alone
// brought some fifty libraries into every process (X11 and its extensions, Wayland, PulseAudio
// and its codecs, ALSA, D-Bus, systemd...), and a headless match never opens a window. These are
// the SDL functions the game and Dear ImGui's SDL backend call. Calls that only ask about state
// answer without opening SDL: nothing was initialised or went wrong in a library never loaded.
// Android links SDL itself (its activity loads it before the game) and does not compile this.
#include "engine/platform/LibraryOnDemand.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {

constinit engine::LibraryOnDemand g_Sdl("libSDL2-2.0.so.0", "SDL");

} // namespace

#define CHASE_SDL_FORWARD(Return, Name, Parameters, Arguments) CHASE_FORWARD(g_Sdl, Return, Name, Parameters, Arguments)

// Start-up, hints, errors.
CHASE_SDL_FORWARD(int, SDL_Init, (Uint32 flags), (flags))
CHASE_SDL_FORWARD(int, SDL_InitSubSystem, (Uint32 flags), (flags))
CHASE_SDL_FORWARD(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
CHASE_SDL_FORWARD(void, SDL_Quit, (void), ())
CHASE_SDL_FORWARD(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
CHASE_SDL_FORWARD(void, SDL_free, (void* memory), (memory))
CHASE_SDL_FORWARD(void, SDL_Delay, (Uint32 milliseconds), (milliseconds))

extern "C" Uint32 SDLCALL SDL_WasInit(Uint32 flags)
{
    if (!g_Sdl.IsOpen()) {
        return 0;
    }
    static decltype(&SDL_WasInit) const function = g_Sdl.Find(&SDL_WasInit, "SDL_WasInit");
    return function(flags);
}

extern "C" const char* SDLCALL SDL_GetError(void)
{
    if (!g_Sdl.IsOpen()) {
        return "";
    }
    static decltype(&SDL_GetError) const function = g_Sdl.Find(&SDL_GetError, "SDL_GetError");
    return function();
}

extern "C" void SDLCALL SDL_ClearError(void)
{
    if (!g_Sdl.IsOpen()) {
        return;
    }
    static decltype(&SDL_ClearError) const function = g_Sdl.Find(&SDL_ClearError, "SDL_ClearError");
    function();
}

// Files and folders (the desktop reads its assets with the C library; the tests read them through
// SDL's streams too, as Android does).
CHASE_SDL_FORWARD(char*, SDL_GetPrefPath, (const char* org, const char* app), (org, app))
CHASE_SDL_FORWARD(SDL_RWops*, SDL_RWFromFile, (const char* file, const char* mode), (file, mode))
CHASE_SDL_FORWARD(Sint64, SDL_RWsize, (SDL_RWops * context), (context))
CHASE_SDL_FORWARD(size_t, SDL_RWread, (SDL_RWops * context, void* data, size_t size, size_t count),
                  (context, data, size, count))
CHASE_SDL_FORWARD(int, SDL_RWclose, (SDL_RWops * context), (context))

// The window and its GL context.
CHASE_SDL_FORWARD(const char*, SDL_GetCurrentVideoDriver, (void), ())
CHASE_SDL_FORWARD(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
                  (title, x, y, w, h, flags))
CHASE_SDL_FORWARD(void, SDL_DestroyWindow, (SDL_Window * window), (window))
CHASE_SDL_FORWARD(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window))
CHASE_SDL_FORWARD(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
CHASE_SDL_FORWARD(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h))
CHASE_SDL_FORWARD(void, SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y), (window, x, y))
CHASE_SDL_FORWARD(void, SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y))
CHASE_SDL_FORWARD(void, SDL_SetWindowBordered, (SDL_Window * window, SDL_bool bordered), (window, bordered))
CHASE_SDL_FORWARD(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))
CHASE_SDL_FORWARD(int, SDL_GetWindowDisplayIndex, (SDL_Window * window), (window))
CHASE_SDL_FORWARD(int, SDL_GetDisplayBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))
CHASE_SDL_FORWARD(SDL_bool, SDL_GetWindowWMInfo, (SDL_Window * window, SDL_SysWMinfo* info), (window, info))
CHASE_SDL_FORWARD(void, SDL_GL_ResetAttributes, (void), ())
CHASE_SDL_FORWARD(int, SDL_GL_SetAttribute, (SDL_GLattr attribute, int value), (attribute, value))
CHASE_SDL_FORWARD(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))
CHASE_SDL_FORWARD(SDL_GLContext, SDL_GL_GetCurrentContext, (void), ())
CHASE_SDL_FORWARD(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context))
CHASE_SDL_FORWARD(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
CHASE_SDL_FORWARD(int, SDL_GL_SetSwapInterval, (int interval), (interval))
CHASE_SDL_FORWARD(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h))
CHASE_SDL_FORWARD(void, SDL_GL_SwapWindow, (SDL_Window * window), (window))

// Events and input.
CHASE_SDL_FORWARD(int, SDL_PollEvent, (SDL_Event * event), (event))
CHASE_SDL_FORWARD(int, SDL_PushEvent, (SDL_Event * event), (event))
CHASE_SDL_FORWARD(int, SDL_SetRelativeMouseMode, (SDL_bool enabled), (enabled))
CHASE_SDL_FORWARD(SDL_bool, SDL_IsGameController, (int joystickIndex), (joystickIndex))
CHASE_SDL_FORWARD(SDL_GameController*, SDL_GameControllerOpen, (int joystickIndex), (joystickIndex))
CHASE_SDL_FORWARD(SDL_GameController*, SDL_GameControllerFromInstanceID, (SDL_JoystickID id), (id))
CHASE_SDL_FORWARD(const char*, SDL_GameControllerName, (SDL_GameController * controller), (controller))
CHASE_SDL_FORWARD(void, SDL_GameControllerClose, (SDL_GameController * controller), (controller))

// What the debug overlay's SDL back end asks for.
CHASE_SDL_FORWARD(Uint64, SDL_GetPerformanceCounter, (void), ())
CHASE_SDL_FORWARD(Uint64, SDL_GetPerformanceFrequency, (void), ())
CHASE_SDL_FORWARD(SDL_Keymod, SDL_GetModState, (void), ())
CHASE_SDL_FORWARD(SDL_Window*, SDL_GetKeyboardFocus, (void), ())
CHASE_SDL_FORWARD(SDL_Window*, SDL_GetMouseFocus, (void), ())
CHASE_SDL_FORWARD(Uint32, SDL_GetMouseState, (int* x, int* y), (x, y))
CHASE_SDL_FORWARD(Uint32, SDL_GetGlobalMouseState, (int* x, int* y), (x, y))
CHASE_SDL_FORWARD(void, SDL_WarpMouseInWindow, (SDL_Window * window, int x, int y), (window, x, y))
CHASE_SDL_FORWARD(int, SDL_CaptureMouse, (SDL_bool enabled), (enabled))
CHASE_SDL_FORWARD(SDL_Cursor*, SDL_CreateSystemCursor, (SDL_SystemCursor id), (id))
CHASE_SDL_FORWARD(void, SDL_SetCursor, (SDL_Cursor * cursor), (cursor))
CHASE_SDL_FORWARD(void, SDL_FreeCursor, (SDL_Cursor * cursor), (cursor))
CHASE_SDL_FORWARD(int, SDL_ShowCursor, (int toggle), (toggle))
CHASE_SDL_FORWARD(Sint16, SDL_GameControllerGetAxis, (SDL_GameController * controller, SDL_GameControllerAxis axis),
                  (controller, axis))
CHASE_SDL_FORWARD(Uint8, SDL_GameControllerGetButton,
                  (SDL_GameController * controller, SDL_GameControllerButton button), (controller, button))

// The system around the game.
CHASE_SDL_FORWARD(int, SDL_OpenURL, (const char* url), (url))
CHASE_SDL_FORWARD(int, SDL_SetClipboardText, (const char* text), (text))
CHASE_SDL_FORWARD(char*, SDL_GetClipboardText, (void), ())
