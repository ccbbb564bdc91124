#pragma once

// Shared set-up of the libFuzzer targets: a quiet log, the game's types, and a scratch copy of the
// game's data per process, so that a target can put its input where the game would read it (a
// mode over "Modes/Default", a scene in the build list) while every other path the input names
// ("Templates/Mode" and the like) still leads to a real file.

#include "app/chase/ChaseTypes.h"

#include "engine/assets/Assets.h"
#include "engine/behavior/BehaviorTreeAsset.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavMeshSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/core/StartupHooks.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace chase::fuzz {

namespace fs = std::filesystem;

// The scratch folder: a copy of assets/ made on first use and removed when the process exits. In
// memory (/dev/shm) where there is such a folder: the settings store syncs every write, and the
// navigation cache writes a file per new geometry. The process's temporary folder (TMPDIR) moves
// inside it, so that the navigation cache the game keeps there when no settings store is open
// goes away with it.
inline const fs::path& ScratchRoot()
{
    static fs::path root;
    if (root.empty()) {
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0
                                  ? fs::path("/dev/shm")
                                  : fs::temp_directory_path();
        root = base / ("chase-fuzz-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::copy(CHASE_SOURCE_DIR "/assets", root, fs::copy_options::recursive);
        fs::create_directories(root / "tmp");
        setenv("TMPDIR", (root / "tmp").c_str(), 1);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        });
    }
    return root;
}

// Keeps the navigation cache of the scratch folder small: one file per distinct geometry would
// otherwise pile up over millions of inputs.
inline void PruneNavigationCache()
{
    const fs::path folder = ScratchRoot() / "tmp" / "chase-navcache";
    std::error_code error;
    std::size_t files = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        ++files;
    }
    if (files > 16) {
        fs::remove_all(folder, error);
    }
}

inline void WriteFile(const fs::path& file, std::span<const std::uint8_t> bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// As the application starts: static state reset, every type of the game registered, the log
// silent (bad input is expected to be logged, and printing it would slow the fuzzer down; set
// CHASE_FUZZ_LOG to see it when replaying an input), and the
// assets read from the scratch copy. Called before every input so that nothing one input left in
// a cache or a singleton shapes how the next is read.
inline void FreshStart()
{
    engine::StartupHooks::RunAll();
    static const bool print = std::getenv("CHASE_FUZZ_LOG") != nullptr;
    engine::Log::SetPrintEnabled(print);
    RegisterChaseTypes();
    engine::Assets::SetRoot(ScratchRoot());
    engine::Assets::ClearCache();
    engine::BehaviorTreeAsset::ClearCache();
}

// The engine as a headless game runs it: fixed 1/60 s frames, scripted input, physics, navigation
// and scenes. One per input; destroying it destroys every object the input made.
struct GameRuntime {
    engine::Runtime Runtime{engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0}};
    engine::InputSystem Input;
    engine::PhysicsWorld Physics{Runtime};
    engine::NavMeshSystem Navigation{Runtime};
    engine::SceneManager Scenes{Runtime};

    GameRuntime() { Runtime.AddSystem(Input); }
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;
    ~GameRuntime() { Runtime.RemoveSystem(Input); }
};

inline std::string_view AsText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace chase::fuzz
