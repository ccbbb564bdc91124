#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

#include <array>
#include <string>
#include <string_view>

namespace chase {

class AnimatorMonitor;
class CharacterAbilities;
class CharacterHealth;
class CharacterLocomotion;
class CharacterSkinHandler;
class INetworkCharacter;

// The root component of every character, the local player's and every bot's: gathers the
// character's other components, holds its actor id, nickname and enemy flag, and reacts to
// spawn, despawn, death and revive.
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
    // carry their types' names).
    chase::CharacterLocomotion* CharacterLocomotion = nullptr;
    chase::CharacterSkinHandler* SkinHandler = nullptr;
    chase::INetworkCharacter* NetworkCharacter = nullptr;
    chase::CharacterHealth* Health = nullptr;
    chase::AnimatorMonitor* AnimatorMonitor = nullptr;
    chase::CharacterAbilities* CharacterAbilities = nullptr;
    std::string Nickname;
    bool IsInitialized = false;

    virtual void Initialize(int actorId);
    virtual void SetEnemy(bool isEnemy);
    virtual void OnNetworkCharacterSpawned();
    virtual void OnNetworkCharacterDespawned();
    virtual void OnDeath(engine::Vector3 position, engine::Vector3 force);
    virtual void OnRevive();

    static std::string GetRandomNickname();

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace chase
