#pragma once

#include "engine/core/Component.h"
#include "engine/core/Notification.h"
#include "engine/math/Vector3.h"

namespace chase {

class INetworkCharacter;
class INetworkHealthMonitor;

// Alive or dead; there are no hit points. Turns a kill into the death notifications the rest of
// the game reacts to, and a revive into the revive notification.
class Health : public engine::Component {
public:
    bool IsAlive() const { return m_IsAlive; }
    engine::Notification<>& OnReviveEvent() { return m_OnReviveEvent; }
    // (position, force): a world point and a world vector (direction times strength) that the
    // ragdoll throws the body with.
    engine::Notification<engine::Vector3, engine::Vector3>& OnDeathEvent() { return m_OnDeathEvent; }

    // Kills the character once: OnDeathEvent, then OnCharacterDeath on the character's scene
    // object. A dead character is left as it is.
    virtual void Die(const engine::Vector3& position, const engine::Vector3& force);
    // Alive again, and OnReviveEvent; callers revive only dead characters.
    virtual void Revive();

protected:
    void OnCreate() override;

private:
    bool m_IsAlive = true;
    engine::Notification<> m_OnReviveEvent;
    engine::Notification<engine::Vector3, engine::Vector3> m_OnDeathEvent;
    INetworkHealthMonitor* m_NetworkHealthMonitor = nullptr;
    INetworkCharacter* m_NetworkCharacter = nullptr;
};

// The health that characters carry.
class CharacterHealth : public Health {};

} // namespace chase
