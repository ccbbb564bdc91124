#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace chase {

// What the command line asks of one run of the game.
struct LaunchOptions {
    // Run without a window, at a fixed 1/60 s frame delta.
    bool Headless = false;
    // Frames to run before exiting; none means until the game quits.
    std::optional<std::int64_t> Frames;
    // Seed of the engine's random generator; none means one drawn from the clock (and logged).
    std::optional<std::uint32_t> Seed;
    // Where the settings store and caches live; none means the per-app data folder (SDL's pref path).
    std::optional<std::filesystem::path> DataDirectory;
    // Print info lines to stderr too (warnings and errors always are).
    bool Verbose = false;
    // Where the game's data lives; none means the installed (source tree's) assets folder.
    std::optional<std::filesystem::path> AssetsDirectory;

    // Headless matches: the side the local player plays, once given.
    std::optional<bool> PlayAsEnemy;
    int Matches = 1;
    // Revives or extra times accepted per match before a finish window is closed.
    int Revives = 0;
    std::string TracePath;
    // Headless matches: the local player is steered by the autopilot (else it stands still).
    bool Autopilot = false;
    // Show the on-screen touch controls (stick, look area, buttons) in the window; the mouse
    // works them. They also show by themselves once a finger touches a touch screen.
    bool Touch = false;
    // How the desktop advert stand-in answers: "fill" (adverts load and show), "fail" (every load
    // fails, so the retries can be watched) or "off" (the service never starts).
    std::string Ads = "fill";
    // Render Frames frames (default 60) in a window, write the last as PNG here, then exit.
    std::optional<std::filesystem::path> ScreenshotPath;
    // Windowed: start with the debug free camera (F9 switches it on and off in any run).
    bool DebugCamera = false;
    // Windowed: draw on an OpenGL ES 3.0 context, as phones do, instead of desktop OpenGL.
    // Always so on Android, which has no desktop OpenGL.
#if defined(__ANDROID__)
    bool Gles = true;
#else
    bool Gles = false;
#endif
    // Windowed: the window's size in points; none means 1280 x 720.
    std::optional<std::pair<int, int>> WindowSize;
    // Windowed: what a phone's screen hides at each edge (points: left, top, right, bottom); the
    // HUD's edge controls keep inside the rest.
    std::array<float, 4> SafeAreaInsets{};
};

struct ParseResult {
    std::optional<LaunchOptions> Options; // empty when the run should end at once
    int ExitCode = 0;                     // for --help (0) or a bad command line (non-zero)
};

// Parses argv; help and errors are printed by the parser.
ParseResult ParseLaunchOptions(int argc, const char* const* argv);

} // namespace chase
