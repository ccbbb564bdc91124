#pragma once

#include "engine/behavior/Condition.h"
#include "engine/core/Object.h"

namespace chase {

class PlayerCharacter;

// "IsPlayerAlive": Success while the match's local player lives; Failure when there is no player,
// it has no Health, or it is dead. The player is the current match's when the tree is loaded.
class IsPlayerAlive final : public engine::Condition {
protected:
    void OnAwake() override;
    engine::TaskStatus OnUpdate() override;

private:
    engine::WeakHandle<PlayerCharacter> m_Player;
};

} // namespace chase
