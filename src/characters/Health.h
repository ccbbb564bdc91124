#pragma once

#include "engine/core/Component.h"
#include "engine/core/Notification.h"
#include "engine/math/Vector3.h"

namespace chase {

class BaseCharacter;
class INetworkCharacter;
class INetworkHealthMonitor;

// What brought a death about, as tooling that watches a match reports it.
enum class DeathCause { Other, Touch, Attack };

// Alive or dead; there are no hit points. Turns a kill into the death notifications the rest of
// the game reacts to, and a revive into the revive notification.
//
//     alive (from creation) -> dead (first Die) -> alive (Revive) -> dead ... any number of times
class Health : public engine::Component {
public:
    // Names the killer of the deaths caused while it lives (the touch kill and the attack open
    // one around their call of Die); a death outside any scope is an Other death with no killer.
    // Scopes nest: the innermost wins, and the outer one is back when it closes.
    class KillerScope {
    public:
        KillerScope(DeathCause cause, BaseCharacter* killer);
        KillerScope(const KillerScope&) = delete;
        KillerScope& operator=(const KillerScope&) = delete;
        ~KillerScope();

    private:
        DeathCause m_PreviousCause;
        BaseCharacter* m_PreviousKiller;
    };

    bool IsAlive() const { return m_IsAlive; }
    engine::Notification<>& OnReviveEvent() { return m_OnReviveEvent; }
    // (position, force): a world point (m) and a world vector (direction times strength) that the
    // ragdoll throws the body with.
    engine::Notification<engine::Vector3, engine::Vector3>& OnDeathEvent() { return m_OnDeathEvent; }

    // Every death of any character, for tooling that watches a match (the headless trace): the
    // victim, the death's position, the cause and the killer (null when none is known). Raised
    // once the victim is marked dead, before OnDeathEvent, so a report of the death comes before
    // the report of a game it ends. Game code listens to OnDeathEvent instead.
    using DeathListener = engine::Notification<Health&, engine::Vector3, DeathCause, BaseCharacter*>;
    static DeathListener& Died() { return s_Died; }

    // Kills the character once: the network health monitor (on the server), then dead, then
    // OnDeathEvent, then OnCharacterDeath on the character's scene object. A dead character is
    // left as it is and nothing is raised.
    virtual void Die(const engine::Vector3& position, const engine::Vector3& force);
    // Alive again, then OnReviveEvent. The previous state is not checked: callers revive only
    // dead characters.
    virtual void Revive();

protected:
    void OnCreate() override;

private:
    bool m_IsAlive = true;
    engine::Notification<> m_OnReviveEvent;
    engine::Notification<engine::Vector3, engine::Vector3> m_OnDeathEvent;
    INetworkHealthMonitor* m_NetworkHealthMonitor = nullptr;
    INetworkCharacter* m_NetworkCharacter = nullptr;

    static inline DeathListener s_Died;
    static inline DeathCause s_Cause = DeathCause::Other;
    static inline BaseCharacter* s_Killer = nullptr;
};

// The health that characters carry.
class CharacterHealth : public Health {};

} // namespace chase
