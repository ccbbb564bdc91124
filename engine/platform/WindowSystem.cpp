/*
 * Carries a window through its life: opening it with its renderer, UI graphics and Dear ImGui
 * platform side, drawing frames into it, and closing everything in order. SDL events arrive
 * through OnEvent, which passes them on and picks out application events and size changes. Two
 * conditions decide whether Render draws: m_InBackground, set by the application events, and the
 * GL context, dropped by ReleaseGraphics and made again by RestoreGraphics. UpdateScreen remembers
 * the last size it saw, so Render can notice a change no event announced. A screenshot is a
 * pending path that Render consumes and turns into a result.
 */
#include "engine/platform/WindowSystem.h"

#include "engine/core/Callback.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/UISystem.h"

#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

namespace engine {

namespace {

using EventListener = Callback<void(const SDL_Event&)>;

} // namespace

// Only stores the references; Open does the work. The input and UI systems must outlive this
// object, because the destructor's Close still uses both.
WindowSystem::WindowSystem(InputSystem& input, UISystem& ui) : m_Input(input), m_Ui(ui) {}

WindowSystem::~WindowSystem() { Close(); }

bool WindowSystem::Open(const WindowSettings& settings, const std::filesystem::path& fontFile)
{
    if (IsOpen()) {
        Log::Error("WindowSystem.Open: the window is open already");
        return false;
    }
    // The order matters and the chain stops at the first failure: the renderer starts once the
    // window is open, and the UI is told IsGles() after the renderer has initialized. Close then
    // undoes whichever part succeeded.
    if (!m_Window.Open(settings) || !m_Renderer.Initialize() ||
        !m_Ui.InitializeGraphics(fontFile, m_Renderer.IsGles())) {
        Close();
        return false;
    }
    // A failure here does not fail Open; the flag just keeps the later ImGui platform calls from
    // running.
    m_ImGuiPlatformReady = ImGui_ImplSDL2_InitForOpenGL(m_Window.Handle(), m_Window.Context());
    m_Input.Events.AddListener(EventListener::Bind<&WindowSystem::OnEvent>(this));
    UpdateScreen();
    return true;
}

// Can run repeatedly: after a failed Open, by hand and again from the destructor. The flag and the
// IsOpen checks skip what was never set up or is already gone.
void WindowSystem::Close()
{
    // A failed Open gets here before its listener was added, so there may be nothing to remove.
    m_Input.Events.RemoveListener(EventListener::Bind<&WindowSystem::OnEvent>(this));
    // Dear ImGui's platform side first, then its GL side and the renderer while the context lives.
    if (m_ImGuiPlatformReady) {
        ImGui_ImplSDL2_Shutdown();
        m_ImGuiPlatformReady = false;
    }
    if (m_Window.IsOpen()) {
        m_Ui.ShutdownGraphics();
        m_Renderer.Shutdown();
    }
    if (Input::MouseCaptured()) {
        Input::SetMouseCaptured(false);
    }
    if (m_Window.IsOpen()) {
        m_Input.CloseGamepads();
    }
    m_Window.Close();
    m_InBackground = false;
}

void WindowSystem::OnEvent(const SDL_Event& event)
{
    m_LastEvent = std::chrono::steady_clock::now();
    if (m_ImGuiPlatformReady) {
        ImGui_ImplSDL2_ProcessEvent(&event);
    }
    m_Window.HandleEvent(event);
    OnApplicationEvent(event.type);
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)) {
        UpdateScreen();
    }
}

void WindowSystem::OnApplicationEvent(Uint32 type)
{
    switch (type) {
    case SDL_APP_WILLENTERBACKGROUND:
        // A backgrounded application may be stopped without another word.
        SettingsStore::Flush();
        m_InBackground = true;
        return;
    case SDL_APP_DIDENTERBACKGROUND:
        m_InBackground = true;
        ReleaseGraphics();
        return;
    case SDL_APP_WILLENTERFOREGROUND:
        // m_InBackground stays true here, so drawing waits for the did-enter event even though the
        // context is back.
        RestoreGraphics();
        return;
    case SDL_APP_DIDENTERFOREGROUND:
        // Platforms may skip the will-enter event; the graphics come back in either.
        if (RestoreGraphics()) {
            // Cleared only once the graphics are back; after a failed restore Render keeps
            // skipping frames until the quit request takes effect.
            m_InBackground = false;
            UpdateScreen();
        }
        return;
    case SDL_APP_TERMINATING:
        SettingsStore::Flush();
        return;
    default:
        return;
    }
}

void WindowSystem::ReleaseGraphics()
{
    // Without a context there is nothing to release, so a repeated background event does nothing.
    if (!m_Window.HasContext()) {
        return;
    }
    // GL objects belong to the context, so both owners let go of theirs before it is destroyed.
    m_Ui.ReleaseDeviceObjects();
    m_Renderer.ReleaseDeviceObjects();
    m_Window.DestroyContext();
    Log::Info("Window: in the background, the GL context and its objects are released");
}

bool WindowSystem::RestoreGraphics()
{
    if (m_Window.HasContext()) {
        return true;
    }
    // The context comes first because the renderer and the UI create their objects on it.
    if (m_Window.CreateContext() && m_Renderer.RestoreDeviceObjects() && m_Ui.RestoreDeviceObjects()) {
        Log::Info("Window: back in the foreground on a new GL context");
        return true;
    }
    // Nothing can be drawn any more: the game ends with the cause in the log rather than show a
    // frozen screen.
    Log::Error("Window: the graphics cannot be made again after the background; the game stops");
    if (Runtime* runtime = Runtime::Current()) {
        runtime->RequestQuit();
    }
    return false;
}

void WindowSystem::UpdateScreen()
{
    const Vector2 size = m_Window.Size();
    int width = 0;
    int height = 0;
    m_Window.DrawableSize(width, height);
    // Remembered even when the size is zero; otherwise Render would see a difference and call this
    // again every frame.
    m_ScreenPoints = size;
    m_ScreenPixelWidth = width;
    m_ScreenPixelHeight = height;
    // A zero or negative size is not passed on; the input and the UI keep the last usable one.
    if (size.x > 0.0f && size.y > 0.0f) {
        Input::SetScreenSize(size);
        m_Ui.SetScreen(size, m_Window.PixelsPerPoint());
    }
}

void WindowSystem::Render()
{
    if (!IsOpen()) {
        return;
    }
    if (m_InBackground || !m_Window.HasContext()) {
        // A pending request is answered with false instead of being left for a later frame, so
        // whoever waits on ScreenshotResult gets an answer.
        if (m_ScreenshotPath) {
            Log::Error("WindowSystem: no screenshot while the application is in the background");
            m_ScreenshotResult = false;
            m_ScreenshotPath.reset();
        }
        return;
    }
    // The swap interval is touched only when the wanted count differs from the window's. VSync is
    // reported available only if the change succeeded and the count is above 0; switching to 0
    // reports false.
    if (Time::VSyncCount() != m_Window.SwapInterval()) {
        Time::SetVSyncAvailable(m_Window.SetSwapInterval(Time::VSyncCount()) && Time::VSyncCount() > 0);
    }
    int width = 0;
    int height = 0;
    m_Window.DrawableSize(width, height);
    // The size is read again every frame rather than trusted to the resize events: switching to
    // full screen and back reaches the window manager and the drawable in an order that differs
    // between systems, and a frame drawn for the old size is stretched or cut off.
    if (width != m_ScreenPixelWidth || height != m_ScreenPixelHeight || m_Window.Size() != m_ScreenPoints) {
        UpdateScreen();
    }
    const Camera* camera = Camera::Main();
    m_Renderer.Render(camera, width, height);
    if (m_ImGuiPlatformReady) {
        ImGui_ImplSDL2_NewFrame();
    }
    m_Ui.Draw(camera);
    if (m_ScreenshotPath) {
        // Read before Swap, since GL leaves the back buffer undefined afterwards.
        m_ScreenshotResult = m_Renderer.WriteScreenshot(*m_ScreenshotPath, width, height);
        m_ScreenshotPath.reset();
    }
    m_Window.Swap();
}

double WindowSystem::SecondsSinceLastEvent() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_LastEvent).count();
}

void WindowSystem::RequestScreenshot(const std::filesystem::path& path)
{
    // A newer request replaces a pending one, and the old result is cleared so it cannot be
    // mistaken for this one's.
    m_ScreenshotPath = path;
    m_ScreenshotResult.reset();
}

bool WindowSystem::RunFramesAndScreenshot(Runtime& runtime, int frames, const std::filesystem::path& path)
{
    if (!IsOpen()) {
        Log::Error("WindowSystem.RunFramesAndScreenshot: there is no window to read a screenshot from");
        return false;
    }
    if (frames < 1) {
        Log::Error("WindowSystem.RunFramesAndScreenshot: at least one frame is needed, not {}", frames);
        return false;
    }
    // The request is made just before the last RunFrame: with frames = 3, two frames run plainly
    // and the third is captured. Quitting is checked before each frame, so a quit during frame 2
    // is reported as 2 of 3.
    for (int frame = 1; frame <= frames; ++frame) {
        if (runtime.QuitRequested()) {
            Log::Error("WindowSystem.RunFramesAndScreenshot: the game quit after {} of {} frames", frame - 1, frames);
            m_ScreenshotPath.reset();
            return false;
        }
        if (frame == frames) {
            RequestScreenshot(path);
        }
        runtime.RunFrame();
    }
    // RequestScreenshot cleared the result, so an empty one here means Render never handled the
    // request. The path is dropped so that a later frame does not write the file unexpectedly.
    if (!m_ScreenshotResult) {
        Log::Error("WindowSystem.RunFramesAndScreenshot: the last frame was not rendered (is the window system "
                   "added to the runtime?)");
        m_ScreenshotPath.reset();
        return false;
    }
    return *m_ScreenshotResult;
}

} // namespace engine
