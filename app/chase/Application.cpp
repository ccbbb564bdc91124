#include "app/chase/Application.h"

#include "app/chase/HeadlessDirector.h"
#include "src/game/GameTypes.h"

#include "engine/assets/Assets.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/settings/SettingsStore.h"

#include <chrono>
#include <cstdio>

namespace chase {

namespace {

// The launch scene, and the menu scene that holds the game map.
constexpr int LaunchScene = 0;
constexpr int MenuScene = 1;

std::uint32_t SeedFromClock()
{
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
}

HeadlessDirector* StartDirector(const LaunchOptions& options)
{
    engine::SceneObject* object = engine::SceneObject::Create("[Headless] Director");
    object->SetSurvivesSceneLoads(true);
    auto* director = object->AddComponent<HeadlessDirector>();
    director->Configure({.PlayAsEnemy = *options.PlayAsEnemy,
                         .Matches = options.Matches,
                         .Revives = options.Revives,
                         .TracePath = options.TracePath});
    return director;
}

} // namespace

int RunApplication(const LaunchOptions& options)
{
    engine::Log::SetPrintLevel(options.Verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    engine::StartupHooks::RunAll();
    RegisterGameTypes();
    if (options.AssetsDirectory) {
        engine::Assets::SetRoot(*options.AssetsDirectory);
    }

    const std::uint32_t seed = options.Seed.value_or(SeedFromClock());
    engine::Random::Seed(seed);
    engine::Log::Info("Random seed {}", seed);

    engine::SettingsStore::Open(options.DataDirectory.value_or(engine::SettingsStore::DefaultDataDirectory()));

    if (!options.Headless) {
        engine::Log::Warning("This build has no window yet; running headless");
    }
    int exitCode = 0;
    {
        engine::Runtime runtime(engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0});
        engine::PhysicsWorld physics(runtime);
        engine::SceneManager scenes(runtime);
        engine::Time::SetTargetFrameRate(60);

        HeadlessDirector* director = nullptr;
        if (options.PlayAsEnemy) {
            if (!engine::SceneManager::LoadScene(MenuScene)) {
                return 1;
            }
            director = StartDirector(options);
        } else if (!engine::SceneManager::LoadScene(LaunchScene)) {
            return 1;
        }

        std::int64_t frames = 0;
        while (!runtime.QuitRequested() && (!options.Frames || frames < *options.Frames)) {
            runtime.RunFrame();
            ++frames;
        }
        engine::Log::Info("Ran {} frames, {:.2f} s of game time", frames, engine::Time::GameTime());

        if (director != nullptr) {
            const std::string summary = director->Summary().dump();
            std::printf("%s\n", summary.c_str());
            std::fflush(stdout);
            if (!director->Finished()) {
                engine::Log::Error("Headless: stopped after {} frames with matches unfinished", frames);
                exitCode = 2;
            }
        }
    }
    engine::SettingsStore::Close();
    return exitCode;
}

} // namespace chase
