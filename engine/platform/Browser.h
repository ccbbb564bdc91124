#pragma once

#include "engine/core/Callback.h"

#include <string_view>

namespace engine {

// Opens web addresses with the system's browser (SDL's URL opener). Only http and https
// addresses are handed on; anything else is refused with a logged warning, so that data naming a
// file or another scheme cannot start a program. Headless runs and tests install a handler that
// takes the address instead of opening a browser.
class Browser {
public:
    Browser() = delete;

    // False when the address was refused or the system could not open it.
    static bool Open(std::string_view url);
    // Null restores the system's opener.
    static void SetHandler(Callback<void(std::string_view)> handler);
    static bool IsWebAddress(std::string_view url);
};

} // namespace engine
