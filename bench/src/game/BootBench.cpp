// The boot, as a player meets it: from opening the window to the first frame of the start menu
// (the launch scene's loading screen, skins preloaded, the menu scene with the arena loaded in the
// background, the advert layer's start, the handover), next to the baseline of opening the same
// window and drawing one empty frame, measured in the same run.
//
// Counters (seconds, the mean of the iterations): empty_window_s, the baseline; boot_s, window
// and boot together; loading_s, the boot alone, from the launch scene's load to the first menu
// frame (at least the boot's own waits: two half seconds and some 28 frames); and
// boot_vs_window, the ratio of boot_s to the baseline. Needs a display (xvfb-run -a) or
// SDL_VIDEODRIVER=offscreen.
#include "app/chase/ChaseTypes.h"

#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StartupHooks.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/WindowSystem.h"
#include "engine/ui/UISystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int LaunchScene = 0;
constexpr int MenuScene = 1;

// The systems of a windowed run of the game, in the order the game adds them.
struct WindowedGame {
    WindowedGame()
    {
        engine::Log::SetPrintEnabled(false);
        engine::StartupHooks::RunAll();
        chase::RegisterChaseTypes();
    }
    // Opens the window and the sound; false when there is no display.
    bool Open()
    {
        if (!Display.Open(engine::WindowSettings{}, engine::Assets::Root() / "Fonts/DejaVuSans.ttf")) {
            return false;
        }
        Audio.Open();
        Runtime.AddSystem(Input);
        Runtime.AddSystem(Ui);
        Runtime.AddSystem(Audio);
        Runtime.AddSystem(Display);
        return true;
    }
    ~WindowedGame()
    {
        Runtime.GetWorld().DestroyAll();
        Display.Close();
    }

    engine::Runtime Runtime;
    engine::InputSystem Input;
    engine::UISystem Ui;
    engine::WindowSystem Display{Input, Ui};
    engine::AudioSystem Audio;
    engine::PhysicsWorld Physics{Runtime};
    engine::NavMeshSystem Navigation{Runtime};
    engine::SceneManager Scenes{Runtime};
};

// Seconds from making the window to the end of its first empty frame.
std::optional<double> EmptyWindowStartup()
{
    const Clock::time_point start = Clock::now();
    WindowedGame game;
    if (!game.Open()) {
        return std::nullopt;
    }
    game.Runtime.RunFrame();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct BootTimes {
    double Total = 0.0;   // from making the window
    double Loading = 0.0; // from loading the launch scene
};

// Seconds to the end of the first frame with the menu scene.
std::optional<BootTimes> BootToMenu()
{
    const Clock::time_point start = Clock::now();
    WindowedGame game;
    if (!game.Open()) {
        return std::nullopt;
    }
    const Clock::time_point loading = Clock::now();
    if (!engine::SceneManager::LoadScene(LaunchScene)) {
        return std::nullopt;
    }
    for (int frame = 0; frame < 100000 && engine::SceneManager::ActiveSceneBuildIndex() != MenuScene; ++frame) {
        game.Runtime.RunFrame();
    }
    if (engine::SceneManager::ActiveSceneBuildIndex() != MenuScene) {
        return std::nullopt;
    }
    game.Runtime.RunFrame(); // the menu drawn
    const Clock::time_point end = Clock::now();
    return BootTimes{std::chrono::duration<double>(end - start).count(),
                     std::chrono::duration<double>(end - loading).count()};
}

void BM_BootToMenu(benchmark::State& state)
{
    double boot = 0.0;
    double loading = 0.0;
    double window = 0.0;
    int runs = 0;
    for (auto _ : state) {
        const std::optional<double> baseline = EmptyWindowStartup();
        const std::optional<BootTimes> measured = BootToMenu();
        if (!baseline || !measured) {
            state.SkipWithError("no window (run under xvfb-run -a), or the boot did not reach the menu");
            return;
        }
        window += *baseline;
        boot += measured->Total;
        loading += measured->Loading;
        ++runs;
    }
    state.counters["empty_window_s"] = window / runs;
    state.counters["boot_s"] = boot / runs;
    state.counters["loading_s"] = loading / runs;
    state.counters["boot_vs_window"] = boot / window;
}
BENCHMARK(BM_BootToMenu)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
