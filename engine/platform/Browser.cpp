/*
 * Hands web addresses to a handler or to the system. Open refuses what IsWebAddress does not
 * accept, then prefers a bound handler, and only without one looks for a system opener and calls
 * SDL. The handler is shared state behind Handler(): SetHandler replaces it and ResetHandler
 * empties it.
 */
#include "engine/platform/Browser.h"

#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <string>

#if defined(__linux__) && !defined(__ANDROID__)
#include <unistd.h>
#endif

namespace engine {

namespace {

Callback<void(std::string_view)>& Handler()
{
    static Callback<void(std::string_view)> handler;
    return handler;
}

void ResetHandler() { Handler() = {}; }

// SDL opens addresses on Linux by starting xdg-open in a child process it does not wait for, so
// it reports success even where no such program exists. Looking for it first lets a machine
// without a desktop say so instead of failing silently.
bool HasSystemOpener()
{
#if defined(__linux__) && !defined(__ANDROID__)
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    // Takes one folder per turn: "/a:/b" gives "/a" and leaves "/b", which has no colon, so it is
    // taken whole and the empty rest ends the loop.
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (folder.empty()) {
            continue;
        }
        const std::string candidate = std::string(folder) + "/xdg-open";
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
#else
    return true;
#endif
}

} // namespace

CHASE_STARTUP_HOOK(ResetHandler);

bool Browser::IsWebAddress(std::string_view url)
{
    const auto startsWith = [&](std::string_view prefix) {
        if (url.size() <= prefix.size()) {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

bool Browser::Open(std::string_view url)
{
    if (!IsWebAddress(url)) {
        Log::Warning("Browser: only http and https addresses are opened; refused '{}'", url);
        return false;
    }
    // Comes before the opener check, so a handler also works on a machine without xdg-open.
    if (Handler().IsBound()) {
        Handler()(url);
        return true;
    }
    if (!HasSystemOpener()) {
        Log::Warning("Browser: no program to open web addresses here (xdg-open is not installed); the address is {}",
                     url);
        return false;
    }
#if SDL_VERSION_ATLEAST(2, 0, 14)
    // SDL needs a terminated string, which a string_view does not promise.
    const std::string address(url);
    Log::Info("Browser: opening {}", url);
    if (SDL_OpenURL(address.c_str()) != 0) {
        Log::Warning("Browser: the system could not open '{}': {}", url, SDL_GetError());
        return false;
    }
    return true;
#else
    Log::Warning("Browser: this SDL (older than 2.0.14) cannot open addresses; the address is {}", url);
    return false;
#endif
}

void Browser::SetHandler(Callback<void(std::string_view)> handler) { Handler() = handler; }

} // namespace engine
