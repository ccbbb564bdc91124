#include "engine/platform/DataFolder.h"

#include "engine/core/Log.h"
#include "engine/settings/SettingsStore.h"

#include <SDL_error.h>
#include <SDL_filesystem.h>
#include <SDL_stdinc.h>

#include <cstdlib>
#include <memory>

#ifndef CHASE_PREF_ORG
#define CHASE_PREF_ORG ""
#endif
#ifndef CHASE_PREF_APP
#define CHASE_PREF_APP "chase"
#endif

namespace engine {

std::filesystem::path DefaultDataFolder()
{
#if !defined(__ANDROID__)
    // SDL takes XDG_DATA_HOME as it stands when it is set; an empty or relative value would put
    // the settings in whatever folder the game was started from. The settings store's own rules
    // skip such a value and use the home folder.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME");
        dataHome != nullptr && !std::filesystem::path(dataHome).is_absolute()) {
        return SettingsStore::DefaultDataDirectory();
    }
#endif
    const std::unique_ptr<char, decltype(&SDL_free)> path(SDL_GetPrefPath(CHASE_PREF_ORG, CHASE_PREF_APP), &SDL_free);
    if (path == nullptr) {
        Log::Error("No folder for the game's data: {}", SDL_GetError());
        return {};
    }
    // "/home/me/.local/share/chase/": the trailing separator would make parent_path() the folder itself.
    std::filesystem::path folder(path.get());
    return folder.has_filename() ? folder : folder.parent_path();
}

} // namespace engine
