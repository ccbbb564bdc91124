#pragma once

#include "engine/core/Runtime.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"

#include <chrono>
#include <filesystem>
#include <optional>

namespace engine {

class InputSystem;
class UISystem;

// The windowed side of a frame: owns the window and the renderer, and in the runtime's render
// phase draws the scene from Camera::Main(), then the UI, then (when asked) writes a screenshot,
// then swaps. The swap waits for the vertical blank when Time::VSyncCount() is 1. Window events
// reach it through the input system's event list: resizes update the input and UI screen sizes,
// F11 toggles full screen, Dear ImGui sees every event.
//
// A game with a window (systems run in the order they were added):
//     InputSystem input; UISystem ui; WindowSystem display(input, ui);
//     const bool windowed = display.Open(settings, assets / "Fonts/DejaVuSans.ttf");
//     runtime.AddSystem(input); runtime.AddSystem(ui);
//     if (windowed) { runtime.AddSystem(display); }
//     while (!runtime.QuitRequested()) { runtime.RunFrame(); runtime.WaitForNextFrame(); }
//     display.Close();
// Each RunFrame then is: poll events -> input state -> clicks -> hooks -> render -> swap.
// Headless runs leave the window system out.
//
// The application's life as a phone delivers it (SDL's application events):
//   will enter background: the settings store is flushed and drawing stops (the game pauses
//                          through the focus loss the input system reports);
//   did enter background:  every GL object (renderer, Dear ImGui) is released and the context
//                          let go, as the system may take it anyway;
//   will enter foreground: a new context, and every GL object made again on it;
//   did enter foreground:  drawing goes on (the game resumes with the focus).
// Frames may run in between; they draw nothing.
class WindowSystem final : public RuntimeSystem {
public:
    WindowSystem(InputSystem& input, UISystem& ui);
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;
    ~WindowSystem() override;

    // Opens the window, the renderer and the UI's drawing with the given font. False (everything
    // closed again, errors logged) when any of them fails.
    bool Open(const WindowSettings& settings, const std::filesystem::path& fontFile);
    void Close();
    bool IsOpen() const { return m_Window.IsOpen(); }

    // Between will-enter-background and did-enter-foreground: nothing is drawn.
    bool InBackground() const { return m_InBackground; }

    Window& GetWindow() { return m_Window; }
    Renderer& GetRenderer() { return m_Renderer; }

    void Render() override;

    // Seconds since the window last had an event (input, focus, resize), or since it opened: a
    // loop may draw a still screen less often while nobody touches it.
    double SecondsSinceLastEvent() const;

    // The next rendered frame is written to path as PNG (read before the swap).
    void RequestScreenshot(const std::filesystem::path& path);
    // Whether the last requested screenshot was written; none while one is still pending or
    // none was asked for.
    std::optional<bool> ScreenshotResult() const { return m_ScreenshotResult; }
    // Runs frames on the runtime and writes the last one as PNG: what --screenshot FILE
    // --frames N needs. False when the window is not open, frames < 1, the game quit before the
    // last frame, or the file cannot be written.
    bool RunFramesAndScreenshot(Runtime& runtime, int frames, const std::filesystem::path& path);

private:
    void OnEvent(const SDL_Event& event);
    void OnApplicationEvent(Uint32 type);
    void ReleaseGraphics();
    bool RestoreGraphics();
    void UpdateScreen();

    InputSystem& m_Input;
    UISystem& m_Ui;
    Window m_Window;
    Renderer m_Renderer;
    bool m_ImGuiPlatformReady = false;
    bool m_InBackground = false;
    std::optional<std::filesystem::path> m_ScreenshotPath;
    std::optional<bool> m_ScreenshotResult;
    std::chrono::steady_clock::time_point m_LastEvent = std::chrono::steady_clock::now();
    // The window's size when the input and the UI were last told it.
    Vector2 m_ScreenPoints;
    int m_ScreenPixelWidth = 0;
    int m_ScreenPixelHeight = 0;
};

} // namespace engine
