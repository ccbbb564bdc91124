/*
 * Maps each outcome to fixed text, with a fallback for values outside the enum.
 */
#include "src/game/GameFinish.h"

namespace chase {

std::string_view GameFinishName(GameFinish finish)
{
    switch (finish) {
    case GameFinish::TimeUp:
        return "TimeUp";
    case GameFinish::Death:
        return "Death";
    case GameFinish::Win:
        return "Win";
    }
    return "Unknown";
}

} // namespace chase
