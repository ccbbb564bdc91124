/*
 * Spawns characters over the network: both create methods go through the network manager and
 * differ just in the template they copy and the component type they return. They need a live
 * NetworkManager and templates whose root carries that component, which GameManager.CheckPlayable
 * verifies before a game starts.
 */
#include "src/game/CharacterManager.h"

#include "src/characters/NpcCharacter.h"
#include "src/characters/PlayerCharacter.h"
#include "src/network/NetworkManager.h"

#include "engine/assets/FieldList.h"
#include "engine/assets/Template.h"

namespace chase {

void CharacterManager::Describe(engine::FieldList<CharacterManager>& fields)
{
    fields.Add("playerCharacterTemplate", &CharacterManager::playerCharacterTemplate);
    fields.Add("botCharacterTemplate", &CharacterManager::botCharacterTemplate);
}

PlayerCharacter* CharacterManager::CreatePlayer(const engine::Vector3& position, const engine::Quaternion& rotation,
                                                engine::Transform* /*parent*/)
{
    return NetworkManager::Instance()->Spawn<PlayerCharacter>(playerCharacterTemplate.get(), position, rotation);
}

NpcCharacter* CharacterManager::CreateBot(const engine::Vector3& position, const engine::Quaternion& rotation,
                                          engine::Transform* /*parent*/)
{
    return NetworkManager::Instance()->Spawn<NpcCharacter>(botCharacterTemplate.get(), position, rotation);
}

} // namespace chase
