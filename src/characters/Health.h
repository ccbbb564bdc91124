#pragma once

#include "engine/assets/FieldList.h"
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
    static void Describe(engine::FieldList<Health>& fields);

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
    // dead characters. Starts the revive grace.
    virtual void Revive();

    // The revive grace: for m_ReviveGrace seconds of game time after a revive the character is
    // protected, and a hunter's touch does not kill it. A revived survivor stands where it was
    // caught, next to the hunter that caught it; without the grace it is caught again at once,
    // and the revive buys nothing. The character shows it (ReviveGraceGlow).
    bool IsProtected() const { return m_IsAlive && GraceRemaining() > 0.0f; }
    // Seconds of grace left; 0 when there is none.
    float GraceRemaining() const;
    float ReviveGrace() const { return m_ReviveGrace; }

protected:
    void OnCreate() override;

private:
    bool m_IsAlive = true;
    // Seconds of protection after a revive (template value); 0: none.
    float m_ReviveGrace = 0.0f;
    // Game time (s) at which the current grace ends.
    double m_GraceEnd = 0.0;
    engine::Notification<> m_OnReviveEvent;
    engine::Notification<engine::Vector3, engine::Vector3> m_OnDeathEvent;
    INetworkHealthMonitor* m_NetworkHealthMonitor = nullptr;
    INetworkCharacter* m_NetworkCharacter = nullptr;

    static inline DeathListener s_Died;
    static inline DeathCause s_Cause = DeathCause::Other;
    static inline BaseCharacter* s_Killer = nullptr;
};

// The health that characters carry.
class CharacterHealth : public Health {
public:
    static void Describe(engine::FieldList<CharacterHealth>& fields) { fields.Inherit<Health>(); }
};

} // namespace chase
