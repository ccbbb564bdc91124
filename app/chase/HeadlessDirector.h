#pragma once

#include "src/game/GameFinish.h"

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace chase {

class BaseCharacter;
class NetworkActor;

// Plays whole matches without a player: starts each game through the game manager, answers the
// finish windows the way a player would (accept K revives or extra times, then close), and
// records what happened: a trace line per match-level event and spawn, and a summary per match.
class HeadlessDirector : public engine::Component {
public:
    struct Settings {
        bool PlayAsEnemy = false;
        int Matches = 1;
        int Revives = 0;
        std::string TracePath; // empty: no trace
    };

    void Configure(const Settings& settings);
    // The summary of every finished match: {"matches": [...]}.
    nlohmann::json Summary() const;
    bool Finished() const { return m_Finished; }

    void OnMatchWillStart();
    void OnMatchStarted();
    void OnMatchPaused(bool isPause);
    void OnGameFinished(GameFinish type);
    void OnMatchEnded();
    void OnCharacterSpawned(int index, const NetworkActor& actor, BaseCharacter* character);

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    enum class Pending { None, StartGame, Revive, Close };

    void Trace(nlohmann::json line);
    void FinishMatch();

    Settings m_Settings;
    Pending m_Pending = Pending::StartGame;
    int m_MatchesStarted = 0;
    int m_RevivesLeft = 0;
    double m_GameStartTime = 0.0;
    std::optional<GameFinish> m_LastFinish;
    double m_LastFinishTime = 0.0;
    nlohmann::json m_Matches = nlohmann::json::array();
    nlohmann::json m_Deaths = nlohmann::json::array();
    std::FILE* m_Trace = nullptr;
    bool m_Finished = false;
};

} // namespace chase
