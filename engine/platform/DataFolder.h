#pragma once

#include <filesystem>

namespace engine {

// The folder the game writes to (the settings store, the navigation mesh cache, the analytics
// stand-in's file) unless --data-dir names another: SDL's per-app preference path for the
// organisation and application names the build was configured with (CHASE_PREF_ORG and
// CHASE_PREF_APP). On Linux that is $XDG_DATA_HOME/<org>/<app> or ~/.local/share/<org>/<app>
// (without the <org>/ part when the organisation is empty, as it is by default); on Android it
// is the app's internal storage, whatever the names. SDL creates the folder.
//
// An empty or relative XDG_DATA_HOME is ignored, as the XDG rules ask (SDL would use it as it
// stands).
// Empty when no folder can be had (no HOME, or SDL failed: logged); the settings store then
// works in memory.
std::filesystem::path DefaultDataFolder();

} // namespace engine
