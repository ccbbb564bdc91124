#include "app/chase/Application.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Time.h"
#include "engine/settings/SettingsStore.h"

#include <chrono>

namespace chase {

namespace {

std::uint32_t SeedFromClock()
{
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
}

} // namespace

int RunApplication(const LaunchOptions& options)
{
    engine::Log::SetPrintLevel(options.Verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    engine::StartupHooks::RunAll();

    const std::uint32_t seed = options.Seed.value_or(SeedFromClock());
    engine::Random::Seed(seed);
    engine::Log::Info("Random seed {}", seed);

    engine::SettingsStore::Open(options.DataDirectory.value_or(engine::SettingsStore::DefaultDataDirectory()));

    if (!options.Headless) {
        engine::Log::Warning("This build has no window yet; running headless");
    }
    engine::Runtime runtime(engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0});
    engine::Time::SetTargetFrameRate(60);

    std::int64_t frames = 0;
    while (!runtime.QuitRequested() && (!options.Frames || frames < *options.Frames)) {
        runtime.RunFrame();
        ++frames;
    }
    engine::Log::Info("Ran {} frames, {:.2f} s of game time", frames, engine::Time::GameTime());

    engine::SettingsStore::Close();
    return 0;
}

} // namespace chase
