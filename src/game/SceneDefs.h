#pragma once

#include <cstdint>

namespace chase {

// Build indices of the scenes. The boot sequence loads the scene with build index 1.
enum class SceneDefs : std::uint8_t {
    LAUNCH = 0,
    MENU = 1,
    GAME = 2,
};

} // namespace chase
