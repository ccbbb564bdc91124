#include "engine/platform/Browser.h"

#include "engine/core/Log.h"
#include "engine/core/StartupHooks.h"

#include <SDL.h>

#include <cctype>
#include <string>

namespace engine {

namespace {

Callback<void(std::string_view)>& Handler()
{
    static Callback<void(std::string_view)> handler;
    return handler;
}

void ResetHandler() { Handler() = {}; }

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
    if (Handler().IsBound()) {
        Handler()(url);
        return true;
    }
    const std::string address(url);
    if (SDL_OpenURL(address.c_str()) != 0) {
        Log::Warning("Browser: the system could not open '{}': {}", url, SDL_GetError());
        return false;
    }
    return true;
}

void Browser::SetHandler(Callback<void(std::string_view)> handler) { Handler() = handler; }

} // namespace engine
