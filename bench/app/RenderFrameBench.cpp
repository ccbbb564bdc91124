// A windowed frame of the game at 1280 x 720 with the default mode's 8 characters, next to the
// baseline of an empty window's frame (clear, UI pass, swap) measured in the same run. Each figure
// is the whole frame a player waits for: the game's update, drawing, and the swap, which is where a
// software rasteriser such as llvmpipe does most of its work.
//
// Run it where a window can open, e.g. `xvfb-run -a build/bench/render_bench`. The "frame_ms"
// counter is the frame's mean wall time in milliseconds, "x_empty" that over the empty window's.
//
// llvmpipe shades on as many threads as the machine has cores unless LP_NUM_THREADS says
// otherwise; LP_NUM_THREADS=4 stands for a phone's four fast cores.
#include "src/characters/PlayerCharacter.h"
#include "src/game/GameManager.h"
#include "app/chase/ChaseTypes.h"

#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/WindowSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/UISystem.h"
#include "support/AllocationScope.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

// The systems of a windowed run of the game, at a fixed frame delta so that every run plays the
// same match.
struct WindowedGame {
    WindowedGame()
    {
        engine::Log::SetPrintEnabled(false);
        engine::StartupHooks::RunAll();
        chase::RegisterChaseTypes();
        engine::Random::Seed(1);
        engine::WindowSettings settings;
        settings.Width = 1280;
        settings.Height = 720;
        settings.Resizable = false;
        Opened = Display.Open(settings, engine::Assets::Root() / "Fonts/DejaVuSans.ttf");
        Runtime.AddSystem(Input);
        Runtime.AddSystem(Ui);
        Runtime.AddSystem(Display);
    }
    ~WindowedGame()
    {
        Runtime.GetWorld().DestroyAll();
        Display.Close();
    }

    engine::Runtime Runtime{engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0}};
    engine::InputSystem Input;
    engine::UISystem Ui;
    engine::WindowSystem Display{Input, Ui};
    engine::PhysicsWorld Physics{Runtime};
    engine::NavMeshSystem Navigation{Runtime};
    engine::SceneManager Scenes{Runtime};
    bool Opened = false;
};

// Mean frame time (s) of the baseline, kept for the frames measured after it.
double g_EmptyFrameSeconds = 0.0;

// CPU time (s) of every thread of the process: the game's and the driver's (a software
// rasteriser shades on threads of its own).
double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs the timed loop and reports what the frames drew and what they cost all threads; returns
// the mean frame time (s).
double TimeFrames(benchmark::State& state, WindowedGame& game)
{
    chase::bench::AllocationScope allocations(state);
    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        game.Runtime.RunFrame();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frames = std::max(1.0, static_cast<double>(state.iterations()));
    const double perFrame = seconds / frames;
    state.counters["frame_ms"] = perFrame * 1e3;
    state.counters["process_cpu_ms"] = (ProcessCpuSeconds() - cpuStart) / frames * 1e3;
    const engine::RenderStats& stats = game.Display.GetRenderer().LastFrameStats();
    state.counters["shapes"] = stats.Shapes;
    state.counters["draws"] = stats.DrawCalls;
    state.counters["triangles"] = stats.Triangles;
    return perFrame;
}

void BM_EmptyWindowFrame(benchmark::State& state)
{
    WindowedGame game;
    if (!game.Opened) {
        state.SkipWithError("no window with OpenGL could be opened (run under xvfb-run -a)");
        return;
    }
    game.Runtime.RunFrames(10);
    g_EmptyFrameSeconds = TimeFrames(state, game);
}

// The start menu over the arena, as the game shows it before a match: nothing moves.
void BM_MenuWindowFrame(benchmark::State& state)
{
    WindowedGame game;
    if (!game.Opened) {
        state.SkipWithError("no window with OpenGL could be opened (run under xvfb-run -a)");
        return;
    }
    if (!engine::SceneManager::LoadScene(1)) {
        state.SkipWithError("the game scene did not load");
        return;
    }
    game.Runtime.RunFrames(10);
    const double perFrame = TimeFrames(state, game);
    if (g_EmptyFrameSeconds > 0.0) {
        state.counters["x_empty"] = perFrame / g_EmptyFrameSeconds;
    }
}

// A match of the default mode on the arena, every character spawned and the hunters let loose.
// Seen from the scene's own camera over the whole arena (argument 0), or from close behind the
// player, where the characters fill more of the screen (argument 1); argument 2 is argument 1
// without the sky, the floor's tiles and the ground decals (shadows, the player's ring), which is
// what that light and shade cost. The game's camera has a sky, so arguments 0 and 1 draw it.
void BM_MatchWindowFrame(benchmark::State& state)
{
    WindowedGame game;
    if (!game.Opened) {
        state.SkipWithError("no window with OpenGL could be opened (run under xvfb-run -a)");
        return;
    }
    if (!engine::SceneManager::LoadScene(1) || chase::GameManager::Instance() == nullptr) {
        state.SkipWithError("the game scene did not load");
        return;
    }
    chase::GameManager::Instance()->StartGame(true);
    game.Runtime.RunFrames(240);
    engine::Camera* camera = engine::Camera::Main();
    const chase::PlayerCharacter* player = chase::PlayerCharacter::Local();
    if (camera == nullptr || player == nullptr) {
        state.SkipWithError("the match has no camera or no player");
        return;
    }
    if (state.range(0) == 2) {
        engine::RenderSettings& look = game.Display.GetRenderer().Settings();
        look.SkyEnabled = false;
        look.FloorTilesEnabled = false;
        look.DecalsEnabled = false;
    }
    if (state.range(0) >= 1) {
        const engine::Vector3 target = player->GetTransform().Position() + engine::Vector3{0.0f, 1.0f, 0.0f};
        camera->GetTransform().SetPosition(target + engine::Vector3{0.0f, 1.5f, -4.0f});
        camera->GetTransform().LookAt(target);
    }
    const double perFrame = TimeFrames(state, game);
    if (g_EmptyFrameSeconds > 0.0) {
        state.counters["x_empty"] = perFrame / g_EmptyFrameSeconds;
    }
}

BENCHMARK(BM_EmptyWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MenuWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MatchWindowFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
