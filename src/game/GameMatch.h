#pragma once

#include "engine/core/Notification.h"
#include "engine/core/Object.h"
#include "src/characters/BaseCharacter.h"
#include "src/game/BaseMode.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace chase {

class BaseCharacter;
class BaseMode;
class NetworkMatch;
class PlayerCharacter;

// The record of the running match: its mode, its characters and whether play runs. Owned by the
// game manager from StartMatch until the game ends.
//
//     spawning (no characters, inactive) -> active -> paused -> active ... -> dropped
class GameMatch {
public:
    // Creates the mode from the match's mode data, starts its countdown, and starts the spawn
    // routine on the game manager (its first step creates the local player at once).
    explicit GameMatch(const NetworkMatch& networkMatch);
    GameMatch(const GameMatch&) = delete;
    GameMatch& operator=(const GameMatch&) = delete;
    // A dropped match hears no further pauses.
    ~GameMatch();

    BaseMode* Mode() const { return m_Mode.Get(); }
    // Every character in actor order, once all have spawned; empty before.
    const std::vector<engine::WeakHandle<BaseCharacter>>& Characters() const { return m_Characters; }
    bool HasCharacters() const { return m_HasCharacters; }
    bool IsActive() const { return m_IsActive; }
    // Invoked once, when all characters have spawned and the match can be played.
    engine::Notification<>& OnStarted() { return m_OnStarted; }
    // Empty unless the spawned characters cannot make a match (a bot without its behaviour): the
    // match then never starts, and the game manager ends the game.
    const std::string& Refusal() const { return m_Refusal; }

    // The first character whose ActorId is actorId, or none.
    BaseCharacter* GetCharacter(int actorId) const;
    PlayerCharacter* GetLocalPlayer() const;
    template <typename T>
    bool TryGetMode(T*& mode) const
    {
        mode = dynamic_cast<T*>(Mode());
        return mode != nullptr;
    }

    void OnMatchPaused(bool isPause) { m_IsActive = !isPause; }
    // Destroys the mode's scene object.
    void Clear();

private:
    void OnCharactersSpawned(const std::vector<BaseCharacter*>* characters);
    // Empty when every spawned character can play its part; else what is wrong.
    std::string CheckCharacters() const;

    engine::WeakHandle<BaseMode> m_Mode;
    std::vector<engine::WeakHandle<BaseCharacter>> m_Characters;
    bool m_HasCharacters = false;
    bool m_IsActive = false;
    std::string m_Refusal;
    engine::Notification<> m_OnStarted;
};

} // namespace chase
