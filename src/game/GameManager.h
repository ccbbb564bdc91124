#pragma once

#include "src/core/Singleton.h"

#include <memory>
#include <string>

namespace engine {
class Template;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

class BaseModeData;
class GameMatch;
class NetworkMatch;

// The spine of the game flow: starts a game for the side the player chose, holds the running
// match while it lasts, and tears everything down when the game is over.
//
//     idle (no match; StartGame accepted) -> playing (StartGame ignored) -> idle ...
class GameManager : public Singleton<GameManager> {
public:
    static void Describe(engine::FieldList<GameManager>& fields);

    GameManager();
    ~GameManager() override;

    // The start menu's entry point; isEnemy: the player hunts. Refused, with an error naming the
    // asset and what is wrong with it, when the data cannot make a playable match.
    void StartGame(bool isEnemy);
    // Empty when a game can start; else why not (the mode data, the mode template, the map or
    // a character template is missing or broken).
    std::string CheckPlayable() const;
    // Why the last game the player asked for could not be played ("The game cannot start: ...");
    // empty once a game starts. The menu shows it.
    const std::string& StartProblem() const { return m_StartProblem; }
    // Called back by the network manager with the match description.
    void StartMatch(const NetworkMatch& networkMatch);
    void OnMatchStarted();
    // The win window closed.
    void OnPlayerWin();
    // The death or time-up window closed, or the restart button.
    void OnPlayerLose();
    void EndGame();
    void EndMatch();
    // Player first, then the survivor bots, then the enemy bots.
    NetworkMatch GenerateDebugNetworkMatch(bool isEnemy) const;
    void PrepareNetwork();

    // The running match; null when no game is on.
    GameMatch* CurrentMatch() const { return m_CurrentMatch.get(); }
    // Seconds the enemy bots are held back, and the length of the mode's first countdown.
    int EnemyActivationDelay() const { return m_EnemyActivationDelay; }
    const std::shared_ptr<BaseModeData>& DebugMode() const { return m_DebugMode; }

protected:
    void OnCreate() override;
    // Ends a game whose match refused to start once its characters had spawned.
    void OnUpdate() override;

private:
    std::unique_ptr<GameMatch> m_CurrentMatch;
    std::shared_ptr<engine::Template> m_NetworkTemplate;
    int m_EnemyActivationDelay = 3;
    std::shared_ptr<BaseModeData> m_DebugMode;
    std::string m_StartProblem;
};

} // namespace chase
