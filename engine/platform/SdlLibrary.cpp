// SDL on the desktop, opened the first time the game calls it.
//
// Linked the usual way, SDL brings some fifty libraries into every process (X11 and its
// extensions, Wayland, PulseAudio and its codecs, ALSA, D-Bus, systemd...): mapping and relocating
// them is most of what a headless run spends before main, several milliseconds a run, and a
// headless match never opens a window or a sound device. So the desktop build does not link SDL:
// this file defines each SDL function the game calls, and the first call opens SDL and looks
// the function up; every call after goes straight through. The definitions are checked against
// SDL's own declarations (a C function cannot be declared twice with different types), and a
// function missing here is a link error, not a failure at run time.
//
// Calls that only ask about state answer without opening SDL: nothing was initialised or went
// wrong in a library that was never loaded. Android links SDL itself (its activity loads it before
// the game), and does not compile this file.
#include <SDL.h>
#include <SDL_syswm.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* LibraryName = "libSDL2-2.0.so.0";

std::atomic<void*> g_Library{nullptr};

// The library, opened on first use. Without it the game cannot go on (as when the system's loader
// finds a library missing): it says so and stops.
void* Library()
{
    if (void* library = g_Library.load(std::memory_order_acquire)) {
        return library;
    }
    // dlopen is thread-safe and hands out one handle however often it is called.
    void* library = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "chase: SDL cannot be loaded: %s\n", dlerror());
        std::_Exit(127);
    }
    g_Library.store(library, std::memory_order_release);
    return library;
}

bool Loaded() { return g_Library.load(std::memory_order_acquire) != nullptr; }

void* Symbol(const char* name)
{
    void* symbol = dlsym(Library(), name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "chase: SDL has no %s: %s\n", name, dlerror());
        std::_Exit(127);
    }
    return symbol;
}

template <typename Function>
Function* Lookup(Function*, const char* name)
{
    return reinterpret_cast<Function*>(Symbol(name));
}

} // namespace

// Defines SDL's `Name` as a call of the library's own, looked up once.
#define CHASE_SDL_FORWARD(Return, Name, Parameters, Arguments)             \
    extern "C" Return SDLCALL Name Parameters                              \
    {                                                                      \
        static decltype(&Name) const function = Lookup(&Name, #Name);      \
        return function Arguments;                                         \
    }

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
    if (!Loaded()) {
        return 0;
    }
    static decltype(&SDL_WasInit) const function = Lookup(&SDL_WasInit, "SDL_WasInit");
    return function(flags);
}

extern "C" const char* SDLCALL SDL_GetError(void)
{
    if (!Loaded()) {
        return "";
    }
    static decltype(&SDL_GetError) const function = Lookup(&SDL_GetError, "SDL_GetError");
    return function();
}

extern "C" void SDLCALL SDL_ClearError(void)
{
    if (!Loaded()) {
        return;
    }
    static decltype(&SDL_ClearError) const function = Lookup(&SDL_ClearError, "SDL_ClearError");
    function();
}

// The folder for the game's data.
CHASE_SDL_FORWARD(char*, SDL_GetPrefPath, (const char* org, const char* app), (org, app))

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
