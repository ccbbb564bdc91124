#include "app/chase/Application.h"

#include "app/chase/ChaseTypes.h"
#include "app/chase/DebugCameraSwitch.h"
#include "app/chase/HeadlessDirector.h"
#include "src/game/GameManager.h"
#include "src/ui/SoundSettings.h"

#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/SafeAreaReport.h"
#include "engine/platform/WindowSystem.h"
#include "engine/ui/UISystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Time.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/Browser.h"
#include "engine/platform/Share.h"
#include "engine/services/Services.h"
#include "engine/services/StandInAnalytics.h"
#include "engine/services/StandInMediation.h"
#include "engine/settings/SettingsStore.h"

#include <chrono>
#include <cstdlib>
#include <cstdio>

namespace chase {

namespace {

// The launch scene, and the menu scene that holds the game map.
constexpr int LaunchScene = 0;
constexpr int MenuScene = 1;

// The menu shows the same picture frame after frame while nobody touches it: after a few
// seconds without an event it is drawn at a low rate, and the next event brings the full rate
// back at once. This keeps a menu left open from costing a core where nothing paces the frames.
constexpr int StillMenuFrameRate = 15;
constexpr double StillMenuAfterSeconds = 3.0;

bool IsStillMenu(const engine::WindowSystem& display)
{
    // Only looks: asking for the instance would make a bare game manager in the launch scene,
    // which would outlive the scene change and take the place of the menu scene's own.
    const GameManager* manager = GameManager::Existing();
    return manager != nullptr && manager->CurrentMatch() == nullptr &&
           display.SecondsSinceLastEvent() > StillMenuAfterSeconds;
}

// In the background nothing is drawn and the game is paused: frames only wait for the way back.
constexpr int BackgroundFrameRate = 10;

int FrameRateCap(const engine::WindowSystem& display)
{
    if (display.InBackground()) {
        return BackgroundFrameRate;
    }
    return IsStillMenu(display) ? StillMenuFrameRate : 0;
}

std::uint32_t SeedFromClock()
{
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
}

// The first time the menu scene is loaded: adds the debug camera's switch and starts the game the
// command line asked for, if any.
class MenuOpener {
public:
    MenuOpener(std::optional<bool> playAsEnemy, bool debugCamera)
        : m_PlayAsEnemy(playAsEnemy), m_DebugCamera(debugCamera)
    {
    }

    void OnSceneLoaded(int buildIndex)
    {
        if (buildIndex != MenuScene || m_Opened) {
            return;
        }
        m_Opened = true;
        engine::SceneObject* debugCamera = engine::SceneObject::Create("[Debug] Camera switch");
        debugCamera->SetSurvivesSceneLoads(true);
        debugCamera->AddComponent<DebugCameraSwitch>()->SetOn(m_DebugCamera);
        if (m_PlayAsEnemy) {
            if (GameManager* manager = GameManager::Instance()) {
                manager->StartGame(*m_PlayAsEnemy);
            }
        }
    }

private:
    std::optional<bool> m_PlayAsEnemy;
    bool m_DebugCamera = false;
    bool m_Opened = false;
};

HeadlessDirector* StartDirector(const LaunchOptions& options)
{
    engine::SceneObject* object = engine::SceneObject::Create("[Headless] Director");
    object->SetSurvivesSceneLoads(true);
    auto* director = object->AddComponent<HeadlessDirector>();
    const bool ready = director->Configure({.PlayAsEnemy = *options.PlayAsEnemy,
                                            .Matches = options.Matches,
                                            .Revives = options.Revives,
                                            .TracePath = options.TracePath,
                                            .Autopilot = options.Autopilot});
    return ready ? director : nullptr;
}

int RunHeadless(const LaunchOptions& options)
{
    engine::Runtime runtime(engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0});
    engine::InputSystem input; // scripted input only: no devices without a window
    engine::PhysicsWorld physics(runtime);
    engine::NavMeshSystem navigation(runtime);
    engine::SceneManager scenes(runtime);
    runtime.AddSystem(input);
    engine::Time::SetTargetFrameRate(60);

    HeadlessDirector* director = nullptr;
    if (options.PlayAsEnemy) {
        if (!engine::SceneManager::LoadScene(MenuScene)) {
            return 1;
        }
        director = StartDirector(options);
        if (director == nullptr) {
            return 1;
        }
    } else if (!engine::SceneManager::LoadScene(LaunchScene)) {
        return 1;
    }

    std::int64_t frames = 0;
    while (!runtime.QuitRequested() && (!options.Frames || frames < *options.Frames)) {
        runtime.RunFrame();
        ++frames;
    }
    engine::Log::Info("Ran {} frames, {:.2f} s of game time", frames, engine::Time::GameTime());

    int exitCode = 0;
    if (director != nullptr) {
        nlohmann::json report = director->Summary();
        // With the seed, whoever reads the summary can play the same run again.
        report["seed"] = *options.Seed;
        const std::string summary = report.dump();
        std::printf("%s\n", summary.c_str());
        std::fflush(stdout);
        if (director->Failed()) {
            exitCode = 1;
        } else if (!director->Finished()) {
            engine::Log::Error("Headless: stopped after {} frames with matches unfinished", frames);
            exitCode = 2;
        }
    }
    // Whatever was played, a logged error means the run cannot be trusted; warnings can.
    if (const std::size_t errors = engine::Log::ErrorCount(); exitCode == 0 && errors > 0) {
        std::fprintf(stderr, "Headless: %zu error%s logged; exit status 1\n", errors, errors == 1 ? " was" : "s were");
        exitCode = 1;
    }
    return exitCode;
}

// A phone reports its safe area from its own thread whenever it changes (a rotation, the gesture
// strip shown or hidden); the latest report replaces what the UI is laid out by.
void ApplyReportedSafeArea(engine::UISystem& ui)
{
    engine::SafeAreaReport::Insets insets;
    if (engine::SafeAreaReport::TakeChanged(insets)) {
        ui.SetSafeAreaInsets({.Left = insets.Left, .Top = insets.Top, .Right = insets.Right, .Bottom = insets.Bottom});
    }
}

int RunWindowed(const LaunchOptions& options)
{
    engine::Runtime runtime;
    engine::InputSystem input;
    engine::UISystem ui;
    engine::WindowSystem display(input, ui);
    engine::AudioSystem audio;
    engine::PhysicsWorld physics(runtime);
    engine::NavMeshSystem navigation(runtime);
    engine::SceneManager scenes(runtime);

    engine::WindowSettings window;
    window.Gles = options.Gles;
    if (options.WindowSize) {
        window.Width = options.WindowSize->first;
        window.Height = options.WindowSize->second;
    }
    if (!display.Open(window, engine::Assets::Root() / "Fonts/DejaVuSans.ttf")) {
        if (options.ScreenshotPath) {
            engine::Log::Error("No window could be opened for the screenshot");
            return 1;
        }
        // Headless without a side would run the launch scene until killed: a survivor's match
        // is what the player asked for, in the only form there is.
        engine::Log::Warning("No window could be opened; playing a headless match instead");
        LaunchOptions headless = options;
        headless.Headless = true;
        if (!headless.PlayAsEnemy && !headless.Frames) {
            headless.PlayAsEnemy = false;
        }
        return RunHeadless(headless);
    }
    // The HUD is laid out for a landscape phone; narrower windows get a taller canvas rather
    // than overlapping controls.
    ui.Scaler().SetExpands(true);
    const auto& insets = options.SafeAreaInsets;
    ui.SetSafeAreaInsets({.Left = insets[0], .Top = insets[1], .Right = insets[2], .Bottom = insets[3]});
    audio.Open();
    SoundSettings::Apply();
#ifdef __ANDROID__
    engine::Input::SetTouchControlsWanted(true);
#else
    engine::Input::SetTouchControlsWanted(options.Touch);
#endif
    runtime.AddSystem(input);
    runtime.AddSystem(ui);
    runtime.AddSystem(audio);
    runtime.AddSystem(display);

    // The menu scene comes after the boot, or at once when a game was asked for on the command
    // line and the scene is opened directly.
    MenuOpener opener(options.PlayAsEnemy, options.DebugCamera);
    scenes.SceneLoaded.AddListener(engine::Callback<void(int)>::Bind<&MenuOpener::OnSceneLoaded>(&opener));

    // The boot runs its frames as fast as they come (its waits are counted in frames as well as
    // seconds); the game manager sets the game's frame rate when the menu scene arrives.
    int exitCode = 0;
    if (engine::SceneManager::LoadScene(options.PlayAsEnemy ? MenuScene : LaunchScene)) {
        if (options.ScreenshotPath) {
            const int frames = static_cast<int>(options.Frames.value_or(60));
            exitCode = display.RunFramesAndScreenshot(runtime, frames, *options.ScreenshotPath) ? 0 : 1;
        } else {
            std::int64_t frames = 0;
            while (!runtime.QuitRequested() && (!options.Frames || frames < *options.Frames)) {
                ApplyReportedSafeArea(ui);
                runtime.RunFrame();
                runtime.WaitForNextFrame(FrameRateCap(display));
                ++frames;
            }
        }
    } else {
        exitCode = 1;
    }
    scenes.SceneLoaded.RemoveListener(engine::Callback<void(int)>::Bind<&MenuOpener::OnSceneLoaded>(&opener));
    runtime.GetWorld().DestroyAll();
    display.Close();
    return exitCode;
}

// Linux without a display: SDL would fall back to its offscreen driver, a window nobody sees,
// and the game would look hung. An explicit SDL_VIDEODRIVER is the user's choice and is kept.
bool NoDisplay()
{
#if defined(__linux__) && !defined(__ANDROID__)
    const auto unset = [](const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr || *value == '\0';
    };
    return unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER");
#else
    return false;
#endif
}

// What a run without a display does instead of opening an invisible window: a screenshot is
// drawn offscreen; anything else is played headless (a survivor's match unless told otherwise),
// and the user is told so.
LaunchOptions WithoutDisplay(LaunchOptions options)
{
    if (options.ScreenshotPath) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::Log::Info("No display found: the screenshot is drawn offscreen");
        return options;
    }
    options.Headless = true;
    if (!options.PlayAsEnemy && !options.Frames) {
        options.PlayAsEnemy = false;
        std::fprintf(stderr, "chase: no display found (DISPLAY and WAYLAND_DISPLAY are unset); playing a headless "
                             "match as a survivor instead. To see the window: xvfb-run -a build/bin/chase\n");
    } else {
        std::fprintf(stderr, "chase: no display found (DISPLAY and WAYLAND_DISPLAY are unset); running headless\n");
    }
    return options;
}

// Headless runs have no browser to open: the address is only logged.
void LogAddress(std::string_view url) { engine::Log::Info("Browser: would open {}", url); }

// Nor a share sheet or a clipboard: the text is logged, and the share ends as a desktop one does.
engine::ShareOutcome LogShare(const engine::Share::Request& request)
{
    engine::Log::Info("Share: would share '{}' ({})", request.Text, request.Subject);
    return engine::ShareOutcome::CopiedToClipboard;
}

// The desktop stand-ins of the advert services: the fill the command line asked for, analytics
// events beside the settings, and in headless runs adverts that close themselves (nobody is there
// to press their button) and addresses that are logged instead of opened.
void ConfigureAdvertServices(const LaunchOptions& options)
{
    engine::Services::SetAdvertsEnabled(true);
    engine::StandInMediation& mediation = engine::Services::MediationStandIn();
    mediation.SetFill(options.Ads == "fail" ? engine::AdFill::Fail
                      : options.Ads == "off" ? engine::AdFill::Off
                                             : engine::AdFill::Fill);
    if (options.Headless) {
        mediation.SetLoadDelaySeconds(0.05f);
        mediation.SetAutoCloseSeconds(0.5f);
        engine::Browser::SetHandler(engine::Callback<void(std::string_view)>::Bind<&LogAddress>());
        engine::Share::SetHandler(engine::Callback<engine::ShareOutcome(const engine::Share::Request&)>::Bind<&LogShare>());
    }
    if (const std::filesystem::path settings = engine::SettingsStore::Path(); !settings.empty()) {
        engine::Services::AnalyticsStandIn().SetOutputFile(settings.parent_path() / "analytics.jsonl");
    }
}

} // namespace

int RunApplication(const LaunchOptions& requested)
{
    engine::Log::SetPrintLevel(requested.Verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    LaunchOptions options = !requested.Headless && NoDisplay() ? WithoutDisplay(requested) : requested;
    engine::StartupHooks::RunAll();
    RegisterChaseTypes();
    if (options.AssetsDirectory) {
        engine::Assets::SetRoot(*options.AssetsDirectory);
    }

    if (!options.Seed) {
        options.Seed = SeedFromClock();
        if (options.Headless) {
            std::fprintf(stderr, "chase: random seed %u (drawn from the clock; --seed %u plays this run again)\n",
                         *options.Seed, *options.Seed);
        }
    }
    engine::Random::Seed(*options.Seed);
    engine::Log::Info("Random seed {}", *options.Seed);
    engine::Log::Info("Application identifier {}, store {}", engine::AppInfo::Identifier(), engine::AppInfo::StoreHost());

    engine::SettingsStore::Open(options.DataDirectory ? *options.DataDirectory : engine::DefaultDataFolder());
    ConfigureAdvertServices(options);

    const int exitCode = options.Headless ? RunHeadless(options) : RunWindowed(options);
    engine::SettingsStore::Close();
    return exitCode;
}

} // namespace chase
