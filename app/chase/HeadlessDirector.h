#pragma once

#include "src/characters/Health.h"
#include "src/game/GameFinish.h"

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chase {

class BaseCharacter;
class NetworkActor;

// Plays whole matches without a player: starts each game through the game manager, answers the
// finish windows the way a player would (press revive or extra time K times, then close), and
// records what happened: a trace line per match-level event, spawn, death and change of an enemy
// bot's target, and a summary per match. Characters are named by their index in the match
// description's actor list (actor ids repeat between the survivor and the enemy groups).
class HeadlessDirector : public engine::Component {
public:
    struct Settings {
        bool PlayAsEnemy = false;
        int Matches = 1;
        int Revives = 0;
        std::string TracePath; // empty: no trace
        // The local player is played by an Autopilot through the scripted input device;
        // without it the player stands still.
        bool Autopilot = false;
    };

    // False, with an error logged, when the trace file cannot be written: nothing is played then.
    bool Configure(const Settings& settings);
    // The summary of every finished match: {"matches": [...]}.
    nlohmann::json Summary() const;
    bool Finished() const { return m_Finished; }
    // A game did not start, or a match ended before it started: the data cannot be played.
    bool Failed() const { return m_Failed; }

    void OnMatchWillStart();
    void OnMatchStarted();
    void OnMatchPaused(bool isPause);
    void OnGameFinished(GameFinish type);
    void OnMatchEnded();
    void OnCharacterSpawned(int index, const NetworkActor& actor, BaseCharacter* character);
    void OnCharacterDied(Health& victim, engine::Vector3 position, DeathCause cause, BaseCharacter* killer);
    // An advert request, load, show or close.
    void OnAdActivity(std::string_view what, std::string_view adUnitId);
    // An enemy bot's new chase target (null: none).
    void OnTargetChanged(BaseCharacter& bot, BaseCharacter* target);

protected:
    void OnCreate() override;
    void OnUpdate() override;
    // After every update of the frame, when the camera has been placed: the sample line.
    void OnLateUpdate() override;
    void OnDestroy() override;

private:
    enum class Pending { None, StartGame, Revive, Close, Quit };
    // What a game may leave behind, counted between games: scene objects and event-bus entries.
    // Objects made on demand to live as long as the process (single-instance components, the
    // scheduler's object, the advert stand-in's overlay) survive scene loads; those roots are
    // left out, so that the first game to need one is not said to leave it behind. What is
    // under them (the pool's idle copies) is counted.
    struct Footprint {
        std::int64_t Objects = 0;
        std::int64_t Subscriptions = 0;
    };
    static Footprint Measure();
    // Writes what the last finished game left behind into its summary, once the frame that
    // tore it down has freed what it destroyed and its adverts are gone.
    void RecordLeftBehind();
    static constexpr std::int64_t SampleInterval = 30; // frames

    // Whether trace lines are written: without a trace file only deaths are formatted (the
    // summary lists them).
    bool Tracing() const { return m_Trace != nullptr; }
    // Adds the frame and the game time, and writes the line to the trace file.
    nlohmann::json Trace(nlohmann::json line);
    // Every SampleInterval frames of a game, while tracing: each character's index, position and
    // alive flag, and the camera's position, forward direction and view type.
    void TraceSample();
    // The index in the actor list of this match's character; -1 for none.
    int ActorIndex(const BaseCharacter* character) const;
    void FinishMatch();
    // Logs why the run cannot go on and stops it.
    void Fail(std::string_view reason);
    // Answers the shown finish window as a player would: its revive or extra-time button, or
    // its close button.
    void PressWindowButton(bool revive);
    // The advert layer is starting, or an advert is still due or on screen: what a player would
    // wait for before the first game and before leaving. Bounded, so a stuck layer cannot hang a run.
    bool WaitForAdverts(bool starting);
    // Answers the advert layer's consent question the way a careful player would: no.
    void AnswerConsentPopup();

    struct Death {
        int Victim = -1;
        int Killer = -1; // -1: none
        bool VictimEnemy = false;
        bool Local = false;
        const char* Cause = "";
        engine::Vector3 Position;
        std::int64_t Frame = 0;
        double Time = 0.0; // since the game started
    };
    // Room made for a match's deaths before it starts (more only allocates).
    static constexpr std::size_t ExpectedDeaths = 64;
    static nlohmann::json DeathLine(const Death& death);

    Settings m_Settings;
    Pending m_Pending = Pending::StartGame;
    int m_MatchesStarted = 0;
    int m_AdvertWaitFrames = 0;
    int m_RevivesLeft = 0;
    double m_GameStartTime = 0.0;
    std::optional<GameFinish> m_LastFinish;
    double m_LastFinishTime = 0.0;
    nlohmann::json m_Matches = nlohmann::json::array();
    std::vector<Death> m_Deaths;
    // Actor indices of this match's survivor bots, in spawn order (for the summary).
    std::vector<int> m_SurvivorBots;
    // This match's characters by actor index, as they spawn.
    std::vector<engine::WeakHandle<BaseCharacter>> m_Actors;
    std::FILE* m_Trace = nullptr;
    bool m_Finished = false;
    bool m_Failed = false;
    // Whether the current match reached OnMatchStarted.
    bool m_MatchStarted = false;
    // Counted right before the current game started.
    Footprint m_BeforeGame;
    // Whether the last finished game's leftovers are still to be counted.
    bool m_LeftBehindDue = false;
};

} // namespace chase
