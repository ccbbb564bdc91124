/*
 * Turns the argument list into LaunchOptions through a CLI11 parser. Options whose absence
 * matters, or whose text needs more work, are parsed into locals and copied over after the parse,
 * only when they were given; the others are written straight into the struct and otherwise keep
 * its defaults. The checks after the parse depend on their order: --side may switch Headless on,
 * and --screenshot then refuses a headless run. Any early end returns empty Options with an exit
 * code, which main passes on without starting the game.
 */
#include "app/chase/LaunchOptions.h"

#include "engine/platform/AppInfo.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace chase {

ParseResult ParseLaunchOptions(int argc, const char* const* argv)
{
    LaunchOptions options;
    CLI::App app{"Chase: survivors and hunters on one map."};
    const std::string version = std::string("chase ") + CHASE_VERSION + " (" + engine::AppInfo::Identifier() + ")";
    app.set_version_flag("--version", version);
    app.add_flag("--headless", options.Headless, "Run without a window at a fixed 1/60 s frame delta");
    // The parser holds references to these locals and fills them during parse, so they must
    // outlive that call. The option pointers belong to app and tell afterwards whether the option
    // was given.
    std::int64_t frames = 0;
    CLI::Option* framesOption =
        app.add_option("--frames", frames, "Run this many frames, then exit")->check(CLI::Range(std::int64_t{1}, std::numeric_limits<std::int64_t>::max()));
    std::uint32_t seed = 0;
    CLI::Option* seedOption = app.add_option("--seed", seed, "Seed of the random generator (same seed, same run)");
    std::string dataDirectory;
    CLI::Option* dataOption = app.add_option("--data-dir", dataDirectory, "Folder the game writes to: the settings store and caches (default: the per-app data folder)");
    app.add_flag("--verbose,-v", options.Verbose, "Also print info lines");
    std::string assetsDirectory;
    CLI::Option* assetsOption = app.add_option("--assets", assetsDirectory, "Folder of the game's data");
    std::string side;
    // "hunter" is what the menu calls the enemy side.
    CLI::Option* sideOption = app.add_option("--side", side, "Play headless matches as this side")
                                  ->check(CLI::IsMember({"survivor", "enemy", "hunter"}));
    app.add_option("--matches", options.Matches, "Headless matches to play, one after another")
        ->check(CLI::Range(1, 100000));
    app.add_option("--revives", options.Revives, "Revives or extra times to accept per match")
        ->check(CLI::Range(0, 1000));
    app.add_option("--trace", options.TracePath, "Write one JSON line per match event to this file");
    app.add_flag("--autopilot", options.Autopilot,
                 "Headless matches: steer the local player along the navigation mesh (flee as a survivor, chase as an enemy)");
    app.add_flag("--touch", options.Touch, "Show the on-screen touch controls; the mouse works them too");
    app.add_flag("--debug-camera", options.DebugCamera,
                 "Windowed: look through the debug free camera (F9 switches it on and off)");
    app.add_flag("--gles", options.Gles, "Windowed: draw on an OpenGL ES 3.0 context, as phones do");
    std::string windowSize;
    CLI::Option* windowSizeOption =
        app.add_option("--window-size", windowSize, "Windowed: the window's size in points, WIDTHxHEIGHT (2400x1080)");
    std::vector<float> safeArea;
    // Takes exactly four values, as "90,0,90,0" or as separate arguments; the fixed count is what
    // lets the copy below fit the four-element array.
    CLI::Option* safeAreaOption =
        app.add_option("--safe-area", safeArea, "Windowed: points a phone hides at the left, top, right and bottom edges")
            ->expected(4)
            ->delimiter(',')
            ->check(CLI::Range(0.0f, 10000.0f));
    app.add_option("--ads", options.Ads, "Desktop advert stand-in: fill, fail (every load fails) or off")
        ->check(CLI::IsMember({"fill", "fail", "off"}));
    std::string screenshot;
    CLI::Option* screenshotOption =
        app.add_option("--screenshot", screenshot, "Render --frames frames (default 60), write the last as PNG, exit");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and version requests arrive here too, as exceptions: exit prints their text and
        // returns 0, while for a real parse error it prints the message and returns a non-zero
        // code.
        return {std::nullopt, app.exit(error)};
    }
    if (*framesOption) {
        options.Frames = frames;
    }
    // Tests presence, not value: "--seed 0" sets a seed of 0, while no --seed leaves the field
    // empty.
    if (*seedOption) {
        options.Seed = seed;
    }
    if (*dataOption) {
        options.DataDirectory = dataDirectory;
    }
    if (*assetsOption) {
        options.AssetsDirectory = assetsDirectory;
    }
    if (*sideOption) {
        // The membership check has left only three words, so "enemy" and "hunter" both give true.
        options.PlayAsEnemy = side != "survivor";
        // Matches are played by the director, without a window; with a screenshot, one game
        // starts in the window instead, so that it can be looked at.
        options.Headless = options.Headless || !*screenshotOption;
    }
    if (*windowSizeOption) {
        int width = 0;
        int height = 0;
        char tail = 0;
        // The trailing %c detects leftovers: "2400x1080" converts two items and passes,
        // "2400x1080p" converts three and "2400" one, so both are refused.
        if (std::sscanf(windowSize.c_str(), "%dx%d%c", &width, &height, &tail) != 2 || width < 1 || height < 1 ||
            width > 16384 || height > 16384) {
            std::fprintf(stderr, "--window-size: expected WIDTHxHEIGHT in points (such as 2400x1080), not \"%s\"\n",
                         windowSize.c_str());
            return {std::nullopt, 2};
        }
        options.WindowSize = std::pair{width, height};
    }
    if (*safeAreaOption) {
        std::copy(safeArea.begin(), safeArea.end(), options.SafeAreaInsets.begin());
    }
    if (*screenshotOption) {
        // Frames is not given its screenshot default here; it stays empty unless --frames was
        // passed.
        options.ScreenshotPath = screenshot;
        if (options.Headless) {
            std::fprintf(stderr, "--screenshot needs a window; it cannot be combined with --headless\n");
            return {std::nullopt, 2};
        }
    }
    return {options, 0};
}

} // namespace chase
