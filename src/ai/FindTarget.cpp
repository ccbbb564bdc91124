/*
 * Chooses which living non-enemy character a bot goes after and publishes it to the behaviour tree
 * through m_Target. The start picks the nearest candidate; each update then moves on when the
 * target dies, when the player has been followed long enough, or when a timed chance favours the
 * player. Every change passes through SetTarget, which keeps the tree's variable and
 * m_CurrentTarget in step and restarts the switch timer.
 */
#include "src/ai/FindTarget.h"

#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/characters/PlayerCharacter.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"

#include "engine/behavior/FieldBinder.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <limits>
#include <vector>

namespace chase {

namespace {

// Null when there is no manager or no current match, which callers check. The result points into
// the match's own list, so it is fetched afresh for each use and not stored.
const std::vector<engine::WeakHandle<BaseCharacter>>* MatchCharacters()
{
    const GameManager* manager = GameManager::Instance();
    const GameMatch* match = manager != nullptr ? manager->CurrentMatch() : nullptr;
    return match != nullptr ? &match->Characters() : nullptr;
}

// A character without a Health component counts as not alive, and so is never a candidate.
bool IsAlive(const BaseCharacter& character) { return character.Health != nullptr && character.Health->IsAlive(); }

float Distance(const BaseCharacter& a, const BaseCharacter& b)
{
    return engine::Vector3::Distance(a.GetTransform().Position(), b.GetTransform().Position());
}

} // namespace

void FindTarget::BindFields(engine::FieldBinder& fields)
{
    fields.Bind("m_Target", m_Target);
    fields.Bind("m_PlayerFollowTime", m_PlayerFollowTime);
    fields.Bind("m_SwitchToPlayerDistance", m_SwitchToPlayerDistance);
    fields.Bind("m_SwitchToPlayerTime", m_SwitchToPlayerTime);
    fields.Bind("m_SwitchToPlayerChance", m_SwitchToPlayerChance);
}

// Remembers the first player character in the match's order. The lookup is not repeated in the
// other methods, so without a match here m_Player stays empty and the switch to the player never
// happens.
void FindTarget::OnAwake()
{
    m_Character = Owner()->GetComponent<BaseCharacter>();
    m_Player = nullptr;
    if (const auto* characters = MatchCharacters()) {
        for (const engine::WeakHandle<BaseCharacter>& character : *characters) {
            if (auto* player = dynamic_cast<PlayerCharacter*>(character.Get())) {
                m_Player = player;
                break;
            }
        }
    }
}

void FindTarget::OnStart() { FindNewTarget(); }

// With no candidate left the current target stays as it is, since SetTarget is called only for a
// character that was found.
void FindTarget::FindNewTarget()
{
    const BaseCharacter* self = m_Character.Get();
    const auto* characters = MatchCharacters();
    if (self == nullptr || characters == nullptr) {
        return;
    }
    // The nearest of the candidates, the earlier in the match's order on equal distances (a
    // stable sort's first); the current target is left out when anyone else is a candidate.
    const auto isCandidate = [self](const BaseCharacter* character) {
        return character != nullptr && character != self && !character->IsEnemy && IsAlive(*character);
    };
    int candidates = 0;
    for (const engine::WeakHandle<BaseCharacter>& character : *characters) {
        candidates += isCandidate(character.Get()) ? 1 : 0;
    }
    // With candidates A and B and current target A, A is left out and B is taken even if farther
    // away; with A alone, nothing is left out and A is chosen again.
    const BaseCharacter* excluded = candidates > 1 ? m_CurrentTarget.Get() : nullptr;
    BaseCharacter* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (const engine::WeakHandle<BaseCharacter>& handle : *characters) {
        BaseCharacter* character = handle.Get();
        if (isCandidate(character) && character != excluded) {
            const float distance = Distance(*self, *character);
            // Strictly less keeps the earlier of two equally distant characters.
            if (distance < nearestDistance) {
                nearestDistance = distance;
                nearest = character;
            }
        }
    }
    if (nearest != nullptr) {
        SetTarget(nearest);
    }
}

void FindTarget::SetTarget(BaseCharacter* character)
{
    // Compared before m_CurrentTarget is overwritten below, otherwise no change would ever be
    // seen. Choosing the same character again still restarts the timer but raises no event.
    const bool changed = m_CurrentTarget.Get() != character;
    m_Target.Set(character != nullptr ? engine::WeakHandle<engine::SceneObject>(&character->GetSceneObject())
                                      : engine::WeakHandle<engine::SceneObject>());
    m_CurrentTarget = character;
    m_SwitchToPlayerCounter = 0.0f;
    if (changed && m_Character.Get() != nullptr) {
        s_TargetChanged.Invoke(*m_Character.Get(), character);
    }
}

BaseCharacter* FindTarget::CurrentTarget() const { return m_CurrentTarget.Get(); }

bool FindTarget::IsTargetPlayer() const
{
    return dynamic_cast<const PlayerCharacter*>(m_CurrentTarget.Get()) != nullptr;
}

bool FindTarget::IsPlayerInRadius() const
{
    const BaseCharacter* self = m_Character.Get();
    const PlayerCharacter* player = m_Player.Get();
    return self != nullptr && player != nullptr && Distance(*self, *player) < m_SwitchToPlayerDistance.Get();
}

engine::TaskStatus FindTarget::OnUpdate()
{
    // The outer Get reads the tree variable's handle, the inner one resolves it; null means no
    // target was set or its object is gone.
    if (m_Target.Get().Get() == nullptr) {
        return engine::TaskStatus::Failure;
    }
    const float dt = engine::Time::DeltaTime();
    m_SwitchToPlayerCounter += dt;
    if (IsTargetPlayer()) {
        m_PlayerFollowCounter += dt;
        if (m_PlayerFollowCounter >= m_PlayerFollowTime.Get()) {
            m_PlayerFollowCounter = 0.0f;
            FindNewTarget();
        }
        // While the player is the target, the death check and the timed switch below are skipped.
        return engine::TaskStatus::Success;
    }
    const BaseCharacter* target = m_CurrentTarget.Get();
    // A target without Health is not treated as dead here, unlike in IsAlive.
    if (target != nullptr && target->Health != nullptr && !target->Health->IsAlive()) {
        FindNewTarget();
    }
    // A new target found just above has already zeroed this counter, so with a positive
    // m_SwitchToPlayerTime the switch cannot follow in the same update.
    if (m_SwitchToPlayerCounter >= m_SwitchToPlayerTime.Get()) {
        // Restarted whether or not the switch succeeds, so a failed attempt waits a full period
        // before the next.
        m_SwitchToPlayerCounter = 0.0f;
        // Only a living survivor is worth the switch: a hunter player is a team-mate, and a dead
        // one is no catch. The draw is made either way, so the generator's sequence does not
        // depend on who the player is.
        const bool chance = IsPlayerInRadius() && engine::Random::Value() <= m_SwitchToPlayerChance.Get();
        const PlayerCharacter* player = m_Player.Get();
        if (chance && player != nullptr && !player->IsEnemy && IsAlive(*player)) {
            SetTarget(m_Player.Get());
        }
    }
    return engine::TaskStatus::Success;
}

} // namespace chase
