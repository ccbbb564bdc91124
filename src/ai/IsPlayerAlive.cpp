/*
 * Looks the local player up in OnAwake and tests its Health at each update.
 */
#include "src/ai/IsPlayerAlive.h"

#include "src/characters/Health.h"
#include "src/characters/PlayerCharacter.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"

namespace chase {

void IsPlayerAlive::OnAwake()
{
    const GameManager* manager = GameManager::Instance();
    const GameMatch* match = manager != nullptr ? manager->CurrentMatch() : nullptr;
    // With no match or player yet, the handle stays empty and updates fail until OnAwake runs
    // again, since OnUpdate does not repeat the lookup.
    m_Player = match != nullptr ? match->GetLocalPlayer() : nullptr;
}

engine::TaskStatus IsPlayerAlive::OnUpdate()
{
    const PlayerCharacter* player = m_Player.Get();
    const bool alive = player != nullptr && player->Health != nullptr && player->Health->IsAlive();
    return alive ? engine::TaskStatus::Success : engine::TaskStatus::Failure;
}

} // namespace chase
