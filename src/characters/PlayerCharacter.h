#pragma once

#include "src/characters/BaseCharacter.h"

namespace chase {

// The local player's character.
class PlayerCharacter : public BaseCharacter {
public:
    // The local player's character; set by Initialize, never cleared.
    static PlayerCharacter* Local() { return s_Local.Get(); }
    static void DomainReset() { s_Local.Reset(); }

    void Initialize(int actorId) override;
    void OnNetworkCharacterSpawned() override;

private:
    static inline engine::WeakHandle<PlayerCharacter> s_Local;
};

} // namespace chase
