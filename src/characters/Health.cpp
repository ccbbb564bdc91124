/*
 * Keeps a character's alive flag and the end of its revive grace, and passes one death on to the
 * network monitor, the static listeners, the instance event and the scene object. Cause and killer
 * reach Die through two statics that KillerScope sets and puts back, not through its parameters.
 */
#include "src/characters/Health.h"

#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/network/INetworkCharacter.h"
#include "src/network/INetworkHealthMonitor.h"

#include "engine/core/Time.h"

namespace chase {

Health::KillerScope::KillerScope(DeathCause cause, BaseCharacter* killer)
    : m_PreviousCause(s_Cause), m_PreviousKiller(s_Killer)
{
    s_Cause = cause;
    s_Killer = killer;
}

Health::KillerScope::~KillerScope()
{
    s_Cause = m_PreviousCause;
    s_Killer = m_PreviousKiller;
}

void Health::Describe(engine::FieldList<Health>& fields)
{
    fields.Add("m_ReviveGrace", &Health::m_ReviveGrace);
}

float Health::GraceRemaining() const
{
    // Subtracted in double and narrowed afterwards, so a long game time costs the small difference
    // no precision.
    const double left = m_GraceEnd - engine::Time::GameTimeExact();
    return left > 0.0 ? static_cast<float>(left) : 0.0f;
}

void Health::OnCreate()
{
    m_NetworkCharacter = GetComponent<INetworkCharacter>();
    m_NetworkHealthMonitor = GetComponent<INetworkHealthMonitor>();
    m_IsAlive = true;
}

void Health::Die(const engine::Vector3& position, const engine::Vector3& force)
{
    if (!m_IsAlive) {
        return;
    }
    if (m_NetworkCharacter != nullptr && m_NetworkCharacter->IsServer() && m_NetworkHealthMonitor != nullptr) {
        m_NetworkHealthMonitor->Die(position, force);
    }
    // Cleared before the three notifications, so a listener that calls Die again stops at the
    // check above.
    m_IsAlive = false;
    s_Died.Invoke(*this, position, s_Cause, s_Killer);
    m_OnDeathEvent.Invoke(position, force);
    EventHandler::Execute(&GetSceneObject(), CharacterEvents::OnCharacterDeath, position, force);
}

void Health::Revive()
{
    m_IsAlive = true;
    // Set before the event, so its listeners already see the grace. A negative m_ReviveGrace
    // counts as 0.
    m_GraceEnd = engine::Time::GameTimeExact() + static_cast<double>(m_ReviveGrace < 0.0f ? 0.0f : m_ReviveGrace);
    m_OnReviveEvent.Invoke();
}

} // namespace chase
