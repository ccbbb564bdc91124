// libFuzzer target for the asset reader: any bytes as an asset file, read as JSON, then as a
// template, a data asset and a behaviour tree, with every type of the game registered. Whatever
// the bytes, the reader must log and return; a crash, a leak or a hang is a fault.
//
// The input is written into a scratch copy of the game's data (so that the paths it names,
// "Templates/Mode" and the like, lead to real files), as "Fuzz/Input.json".
#include "app/chase/ChaseTypes.h"
#include "src/game/BaseModeData.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/behavior/BehaviorTreeAsset.h"
#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path& ScratchRoot()
{
    static const fs::path root = [] {
        const fs::path scratch = fs::temp_directory_path() / ("chase-fuzz-" + std::to_string(getpid()));
        fs::remove_all(scratch);
        fs::copy(CHASE_SOURCE_DIR "/assets", scratch, fs::copy_options::recursive);
        fs::create_directories(scratch / "Fuzz");
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("chase-fuzz-" + std::to_string(getpid()))); });
        return scratch;
    }();
    return root;
}

bool Initialize()
{
    engine::Log::SetPrintEnabled(false);
    engine::StartupHooks::RunAll();
    chase::RegisterChaseTypes();
    engine::Assets::SetRoot(ScratchRoot());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool initialized = Initialize();
    static_cast<void>(initialized);
    {
        std::ofstream(ScratchRoot() / "Fuzz/Input.json", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::Assets::ClearCache();
    engine::BehaviorTreeAsset::ClearCache();

    static_cast<void>(engine::Assets::LoadTemplate("Fuzz/Input"));
    static_cast<void>(engine::Assets::Load<chase::BaseModeData>("Fuzz/Input"));
    static_cast<void>(engine::BehaviorTreeAsset::Load("Fuzz/Input"));
    return 0;
}
