#pragma once

#include "src/core/EventName.h"
#include "src/game/GameFinish.h"

namespace chase {

// Match-level events, all in the global scope of EventHandler. A match runs
//
//     OnMatchWillStart -> (characters spawn) -> OnMatchStarted
//         -> (OnMatchPaused true -> OnGameFinished -> OnMatchPaused false)* -> OnMatchEnded
//
// where a revive or extra time resumes a finished game with OnMatchPaused false.
class Events {
public:
    Events() = delete;

    // Raised by GameManager.StartGame first, before the map and the match description are set
    // up. Heard by UIManager.
    static constexpr EventName<> OnMatchWillStart{"OnMatchWillStart"};
    // Raised by GameManager once every character of the match has been spawned. Heard by
    // DefaultMode, UIFinishWindow, UIPlayerList.
    static constexpr EventName<> OnMatchStarted{"OnMatchStarted"};
    // Raised by GameManager.EndMatch after the running match has been dropped. Heard by
    // UIManager, UIPlayerList, UIFinishWindow.
    static constexpr EventName<> OnMatchEnded{"OnMatchEnded"};
    // (isPause) Raised by DefaultMode.OnGameEnd with true and DefaultMode.RevivePlayer with
    // false. Heard by GameMatch.
    static constexpr EventName<bool> OnMatchPaused{"OnMatchPaused"};
    // (finish type) Raised by DefaultMode.OnGameEnd right after OnMatchPaused true. Heard by
    // UIFinishWindow between OnMatchStarted and OnMatchEnded.
    static constexpr EventName<GameFinish> OnGameFinished{"OnGameFinished"};
};

} // namespace chase
