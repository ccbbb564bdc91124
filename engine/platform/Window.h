#pragma once

#include "engine/math/Vector2.h"

#include <SDL_events.h>
#include <SDL_video.h>

#include <string>

namespace engine {

struct WindowSettings {
    std::string Title = "Chase";
    // Size in screen points (pixels on a normal screen; high-DPI screens have more pixels).
    int Width = 1280;
    int Height = 720;
    bool Fullscreen = false;
    bool Resizable = true;
    bool HighDpi = true;
    // Desktop only: ask for OpenGL ES 3.0 straight away, as phones have, instead of trying
    // OpenGL 3.3 core first (to try the phones' path on a desktop).
    bool Gles = false;
};

// The application window and its OpenGL context: OpenGL 3.3 core on desktop, falling back to
// OpenGL ES 3.0 where that is all there is (and ES 3.0 on Android). Works under X11, Wayland,
// Xvfb and SDL's offscreen driver (EGL, no display needed). F11 toggles full screen.
class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Starts SDL's video, events and game-controller subsystems, opens the window and makes its
    // context current. False with a logged error when there is no video driver with OpenGL.
    bool Open(const WindowSettings& settings);
    void Close();
    bool IsOpen() const { return m_Window != nullptr; }
    bool IsGles() const { return m_Gles; }

    // Size in points (what mouse and touch positions are measured in).
    Vector2 Size() const;
    // Size in framebuffer pixels (what GL draws into).
    void DrawableSize(int& width, int& height) const;
    float PixelsPerPoint() const;

    bool Fullscreen() const;
    void SetFullscreen(bool fullscreen);
    void ToggleFullscreen() { SetFullscreen(!Fullscreen()); }
    // 1 waits for the vertical blank at every swap, 0 does not (the default). Returns whether
    // the swaps now do as asked: false where the driver has no swap control, and for a positive
    // interval on SDL's offscreen driver, which has no display to wait for.
    bool SetSwapInterval(int interval);
    int SwapInterval() const { return m_SwapInterval; }
    bool SwapIntervalHonoured() const { return m_SwapIntervalHonoured; }
    // Shows what was drawn since the last swap.
    void Swap();

    // Phones take the GL context away while the application is in the background. DestroyContext
    // lets it go (everything made on it must have been released first); CreateContext makes a new
    // one of the same kind for the same window and makes it current. False, with the cause
    // logged, when there is none to be had.
    void DestroyContext();
    bool CreateContext();
    bool HasContext() const { return m_Context != nullptr; }

    // Window events this window reacts to itself (F11).
    void HandleEvent(const SDL_Event& event);

    SDL_Window* Handle() const { return m_Window; }
    SDL_GLContext Context() const { return m_Context; }

private:
    bool CreateWindowAndContext(const WindowSettings& settings, bool gles);
    // Full screen where no window manager grants it: the window laid over the screen by hand.
    void SetCoversScreen(bool cover);

    SDL_Window* m_Window = nullptr;
    SDL_GLContext m_Context = nullptr;
    bool m_Gles = false;
    bool m_StartedSdl = false;
    int m_SwapInterval = 0;
    bool m_SwapIntervalHonoured = false;
    // On an X server without a window manager (a bare Xvfb, a kiosk): full screen by hand.
    bool m_BareX = false;
    bool m_CoversScreen = false;
    SDL_Rect m_WindowedBounds{};
};

} // namespace engine
