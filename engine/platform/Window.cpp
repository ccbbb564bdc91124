#include "engine/platform/Window.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#if defined(CHASE_HAVE_X11)
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#if defined(__linux__) && !defined(__ANDROID__)
#if defined(__SANITIZE_ADDRESS__)
#define CHASE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHASE_ADDRESS_SANITIZER 1
#endif
#endif
#endif

#if defined(CHASE_ADDRESS_SANITIZER)
#include <dlfcn.h>

#include <climits>
#include <string>

// Sanitizer builds only: libdbus, which SDL's X11 video uses, keeps a buffer for the life of the
// process that LeakSanitizer cannot see the owner of.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace engine {

namespace {

// Sanitizer builds only: SDL unloads Mesa when video stops, and LeakSanitizer then reports the
// driver's still-referenced memory as leaks in an unknown module. Keeping Mesa's libraries mapped
// until the process exits lets it see that memory for what it is.
void KeepGraphicsDriversLoaded()
{
#if defined(CHASE_ADDRESS_SANITIZER)
    static bool kept = false;
    if (kept) {
        return;
    }
    kept = true;
    for (const char* vendor : {"libEGL_mesa.so.0", "libGLX_mesa.so.0"}) {
        void* library = dlopen(vendor, RTLD_NOW | RTLD_NODELETE);
        char origin[PATH_MAX] = {};
        if (library != nullptr && dlinfo(library, RTLD_DI_ORIGIN, origin) == 0) {
            // Debian's Mesa drivers are one file under several names; keeping one keeps them all.
            dlopen((std::string(origin) + "/dri/swrast_dri.so").c_str(), RTLD_NOW | RTLD_NODELETE);
        }
    }
#endif
}

constexpr Uint32 Subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;

void SetContextAttributes(bool gles)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

// Whether the window is on an X server with no window manager that follows the desktop's
// conventions (EWMH). Full screen is a request to the window manager there, and with none running
// nobody grants it: SDL reports the screen's size while the window keeps its own.
bool OnBareXServer(SDL_Window* window)
{
#if defined(CHASE_HAVE_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &remaining, &data) == Success &&
                       data != nullptr && count == 1;
    if (data != nullptr) {
        XFree(data);
    }
    return !found;
#else
    (void)window;
    return false;
#endif
}

} // namespace

Window::~Window() { Close(); }

bool Window::Open(const WindowSettings& settings)
{
    if (IsOpen()) {
        Log::Error("Window.Open: the window is open already");
        return false;
    }
    if (settings.Width <= 0 || settings.Height <= 0) {
        Log::Error("Window.Open: the size must be positive, not {} x {}", settings.Width, settings.Height);
        return false;
    }
    // Touches come as fingers; SDL's mouse copies of them would double every tap.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    KeepGraphicsDriversLoaded();
    if (SDL_InitSubSystem(Subsystems) != 0) {
        Log::Error("Window.Open: SDL cannot start its video ({})", SDL_GetError());
        return false;
    }
    m_StartedSdl = true;

#if defined(__ANDROID__)
    const bool opened = CreateWindowAndContext(settings, true);
#else
    const bool opened = (!settings.Gles && CreateWindowAndContext(settings, false)) ||
                        CreateWindowAndContext(settings, true);
#endif
    if (!opened) {
        Log::Error("Window.Open: no OpenGL 3.3 or OpenGL ES 3.0 context with the \"{}\" video driver ({})",
                   SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "none", SDL_GetError());
        Close();
        return false;
    }
    SetSwapInterval(0);
    if (settings.Fullscreen && !Fullscreen()) {
        SetFullscreen(true);
    }
    int width = 0;
    int height = 0;
    DrawableSize(width, height);
    Log::Info("Window: {} x {} points, {} x {} pixels, driver \"{}\"", Size().x, Size().y, width, height,
              SDL_GetCurrentVideoDriver());
    return true;
}

bool Window::CreateWindowAndContext(const WindowSettings& settings, bool gles)
{
    SetContextAttributes(gles);
    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= settings.Resizable ? SDL_WINDOW_RESIZABLE : 0;
    flags |= settings.HighDpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0;
    m_Window = SDL_CreateWindow(settings.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.Width,
                                settings.Height, flags);
    if (m_Window == nullptr) {
        return false;
    }
    m_Context = SDL_GL_CreateContext(m_Window);
    if (m_Context == nullptr) {
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
        return false;
    }
    m_BareX = OnBareXServer(m_Window);
    SDL_GL_MakeCurrent(m_Window, m_Context);
    m_Gles = gles;
    return true;
}

void Window::DestroyContext()
{
    if (m_Context == nullptr) {
        return;
    }
    SDL_GL_MakeCurrent(m_Window, nullptr);
    SDL_GL_DeleteContext(m_Context);
    m_Context = nullptr;
}

bool Window::CreateContext()
{
    if (m_Window == nullptr) {
        Log::Error("Window.CreateContext: the window is not open");
        return false;
    }
    if (m_Context != nullptr) {
        return true;
    }
    SetContextAttributes(m_Gles);
    m_Context = SDL_GL_CreateContext(m_Window);
    if (m_Context == nullptr) {
        Log::Error("Window.CreateContext: no new {} context ({})", m_Gles ? "OpenGL ES 3.0" : "OpenGL 3.3", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_Window, m_Context);
    // The swap interval belongs to the context: the new one is told again.
    SetSwapInterval(m_SwapInterval);
    return true;
}

void Window::Close()
{
    DestroyContext();
    if (m_Window != nullptr) {
        SDL_DestroyWindow(m_Window);
        m_Window = nullptr;
    }
    if (m_StartedSdl) {
        SDL_QuitSubSystem(Subsystems);
        m_StartedSdl = false;
    }
}

Vector2 Window::Size() const
{
    if (m_Window == nullptr) {
        return {};
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(m_Window, &width, &height);
    return {static_cast<float>(width), static_cast<float>(height)};
}

void Window::DrawableSize(int& width, int& height) const
{
    width = 0;
    height = 0;
    if (m_Window != nullptr) {
        SDL_GL_GetDrawableSize(m_Window, &width, &height);
    }
}

float Window::PixelsPerPoint() const
{
    int width = 0;
    int height = 0;
    DrawableSize(width, height);
    const Vector2 points = Size();
    return points.x > 0.0f && width > 0 ? static_cast<float>(width) / points.x : 1.0f;
}

bool Window::Fullscreen() const
{
    return m_Window != nullptr && (m_CoversScreen || (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_FULLSCREEN) != 0);
}

void Window::SetFullscreen(bool fullscreen)
{
    if (m_Window == nullptr || fullscreen == Fullscreen()) {
        return;
    }
    if (m_BareX) {
        SetCoversScreen(fullscreen);
        return;
    }
    if (SDL_SetWindowFullscreen(m_Window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("Window: full screen cannot be {} ({})", fullscreen ? "entered" : "left", SDL_GetError());
    }
}

void Window::SetCoversScreen(bool cover)
{
    // With no window manager the X server moves and sizes the window as it is told, and the resize
    // comes back as an event like any other: the window itself is laid over the whole screen, and
    // put back where and as large as it was.
    if (cover) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(m_Window)), &bounds) != 0) {
            Log::Warning("Window: full screen cannot be entered ({})", SDL_GetError());
            return;
        }
        SDL_GetWindowPosition(m_Window, &m_WindowedBounds.x, &m_WindowedBounds.y);
        SDL_GetWindowSize(m_Window, &m_WindowedBounds.w, &m_WindowedBounds.h);
        SDL_SetWindowBordered(m_Window, SDL_FALSE);
        SDL_SetWindowPosition(m_Window, bounds.x, bounds.y);
        SDL_SetWindowSize(m_Window, bounds.w, bounds.h);
        m_CoversScreen = true;
        return;
    }
    SDL_SetWindowSize(m_Window, m_WindowedBounds.w, m_WindowedBounds.h);
    SDL_SetWindowPosition(m_Window, m_WindowedBounds.x, m_WindowedBounds.y);
    SDL_SetWindowBordered(m_Window, SDL_TRUE);
    m_CoversScreen = false;
}

bool Window::SetSwapInterval(int interval)
{
    m_SwapInterval = interval;
    m_SwapIntervalHonoured = false;
    if (m_Context == nullptr) {
        return false;
    }
    if (SDL_GL_SetSwapInterval(interval) != 0) {
        // Virtual displays (Xvfb) and some drivers have no vertical sync; the frame loop then
        // keeps the pace by sleeping.
        Log::Info("Window: swap interval {} is not available ({})", interval, SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool displayless = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    m_SwapIntervalHonoured = interval == 0 || !displayless;
    return m_SwapIntervalHonoured;
}

void Window::Swap()
{
    if (m_Window != nullptr) {
        SDL_GL_SwapWindow(m_Window);
    }
}

void Window::HandleEvent(const SDL_Event& event)
{
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0 && event.key.keysym.scancode == SDL_SCANCODE_F11) {
        ToggleFullscreen();
    }
}

} // namespace engine
