#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

#include <array>
#include <string>
#include <string_view>

namespace engine {
class AnimationController;
}

namespace chase {

class AnimatorMonitor;
class CharacterAbilities;
class CharacterHealth;
class CharacterLocomotion;
class CharacterSkinHandler;
class INetworkCharacter;

// The root component of every character, the local player's and every bot's: gathers the
// character's other components, holds its actor id, nickname and enemy flag, dresses it in a
// player or an enemy skin, and reacts to spawn, despawn, death and revive.
//
//     created (parts gathered, nickname drawn) -> Initialize(actorId) -> spawned: SetEnemy (skin,
//     flag) -> playing, dead (OnDeath) and revived (OnRevive) any number of times -> despawned
//     (pooled skin given back) -> destroyed (hooks removed)
class BaseCharacter : public engine::Component {
public:
    static constexpr std::array<std::string_view, 30> NicknameTable{
        "Cedric",   "Horne",  "Luanna",      "Awesome2005", "Louvenia", "Delaine", "Derick",    "Renate",
        "Ilse",     "Alida",  "Charmaine",   "Cathleen",    "Jerrell",  "Belle",   "Syreeta",   "Stevie",
        "Jerry",    "Whitby", "Ali",         "johny",       "Lynn",     "Buttler", "Joseph",    "Grubnik77",
        "Alex",     "Bhatti", "Rana",        "How are you?", "Fahad",   "lol"};

    int ActorId = 0;
    bool IsEnemy = false;
    // Sibling components, gathered when the character is created (qualified, since the members
    // carry their types' names). Any of them may be absent from a template.
    chase::CharacterLocomotion* CharacterLocomotion = nullptr;
    chase::CharacterSkinHandler* SkinHandler = nullptr;
    chase::INetworkCharacter* NetworkCharacter = nullptr;
    chase::CharacterHealth* Health = nullptr;
    chase::AnimatorMonitor* AnimatorMonitor = nullptr;
    chase::CharacterAbilities* CharacterAbilities = nullptr;
    std::string Nickname;
    bool IsInitialized = false;

    // Called by the spawn routine right after the character was created.
    virtual void Initialize(int actorId);
    // Stores the flag, puts on an enemy skin (a fresh copy) or a player skin (from the pool),
    // then raises OnCharacterIsEnemyChanged scoped to this component (not to its scene object).
    virtual void SetEnemy(bool isEnemy);
    // Listener of NetworkCharacter.OnSpawned: applies the network character's enemy flag.
    virtual void OnNetworkCharacterSpawned();
    // Listener of NetworkCharacter.OnDespawned: a skin handed out by the object pool goes back to
    // it, so that destroying the character does not destroy the skin. Safe to repeat.
    virtual void OnNetworkCharacterDespawned();
    // Listener of OnCharacterDeath on the character's scene object; nothing to do here.
    virtual void OnDeath(engine::Vector3 position, engine::Vector3 force);
    // Listener of Health.OnReviveEvent: the body is moved to where the skeleton's spine lies
    // (standing on the floor below it, or at the nearest place around it where the character's
    // capsule fits), the skin back to the body (local position zero), then OnCharacterRevive on
    // the scene object.
    virtual void OnRevive();

    // An entry of NicknameTable at a uniform random index (engine generator); two characters may
    // draw the same one.
    static std::string GetRandomNickname();

protected:
    void OnCreate() override;
    void OnDestroy() override;

    // The controller of the skin's humanoid skeleton: the one the animation bridge drives, or
    // the current skin's own when the character has no bridge. Null when there is neither.
    engine::AnimationController* SkeletonController() const;
    // Where the character stands up from a body whose spine lies at `spine`: on the floor below
    // it, moved aside (at most about 2 m) when the character's capsule would stand in a wall or
    // another character there. The spine itself when there is no floor below it.
    engine::Vector3 StandingSpot(const engine::Vector3& spine) const;
};

} // namespace chase
