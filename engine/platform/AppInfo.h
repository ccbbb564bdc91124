#pragma once

#include <string>
#include <string_view>

namespace engine {

// Who this build of the game is: the application identifier (the package name the store and
// the phone know it by) and the web address of the store it is sold in. Both are build settings
// (CMake: CHASE_APP_ID, CHASE_STORE_HOST), checked when the build is configured.
class AppInfo {
public:
    AppInfo() = delete;

    // The identifier the platform reports for the running app: on Android the activity's
    // package name, elsewhere (or when that cannot be read) the build setting.
    static const std::string& Identifier();
    // The build setting alone.
    static std::string_view BuildIdentifier();
    // Scheme and host of the app store's web pages, without a trailing slash
    // ("https://store.example").
    static std::string_view StoreHost();
};

} // namespace engine
