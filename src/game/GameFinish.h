#pragma once

#include <cstdint>
#include <string_view>

namespace chase {

// The outcome of a game, carried by Events::OnGameFinished.
enum class GameFinish : std::int32_t {
    // The match timer ran out while the local player is an enemy.
    TimeUp = 0,
    // The local player died.
    Death = 1,
    // The local player won: as a survivor the timer ran out, as an enemy no survivor is left.
    Win = 2,
};

// The member's name ("TimeUp", "Death", "Win"); "Unknown" for any other value.
std::string_view GameFinishName(GameFinish finish);

} // namespace chase
