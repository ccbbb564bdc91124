/*
 * Moves a bot between waypoints at random and diverts it to an escape when a living hunter comes
 * near. OnUpdate makes a timed look round, which may rate the waypoints through BestEscape and
 * Look, and otherwise falls through to roaming with RandomWaypoint. Both ways end in Head, which
 * records the chosen index, whether the bot flees and whether the destination was accepted; the
 * next tick decides from these. Hunters are read from the current match at each look and not kept
 * between ticks.
 */
#include "src/ai/Flee.h"

#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"

#include "engine/behavior/FieldBinder.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <cmath>
#include <limits>

namespace chase {

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();

// Height is left out, so a hunter directly above or below counts as 0 m away.
float Flat(const engine::Vector3& a, const engine::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

const GameMatch* CurrentMatch()
{
    const GameManager* manager = GameManager::Instance();
    return manager != nullptr ? manager->CurrentMatch() : nullptr;
}

bool IsLivingHunter(const BaseCharacter* character)
{
    return character != nullptr && character->IsEnemy && character->Health != nullptr && character->Health->IsAlive();
}

// The range check lets callers pass -1 for "no waypoint"; an entry whose object is gone gives null
// as well.
const engine::SceneObject* At(const engine::SceneObjectList& waypoints, int index)
{
    return index >= 0 && index < static_cast<int>(waypoints.size()) ? waypoints[index].Get() : nullptr;
}

} // namespace

void Flee::BindFields(engine::FieldBinder& fields)
{
    engine::NavMeshMovement::BindFields(fields);
    fields.Bind("m_Waypoints", m_Waypoints);
    fields.Bind("m_AlertDistance", m_AlertDistance);
    fields.Bind("m_Interval", m_Interval);
    fields.Bind("m_MinDistance", m_MinDistance);
    fields.Bind("m_SafetyWeight", m_SafetyWeight);
}

void Flee::ResetDefaults()
{
    engine::NavMeshMovement::ResetDefaults();
    m_Waypoints = engine::SharedSceneObjectList();
    m_AlertDistance = 8.0f;
    m_Interval = 0.5f;
    m_MinDistance = 3.0f;
    m_SafetyWeight = 0.5f;
}

Flee::Outlook Flee::Look(const engine::Vector3& from, const engine::Vector3& place)
{
    Outlook outlook{Infinity, Infinity};
    const GameMatch* match = CurrentMatch();
    if (match == nullptr) {
        return outlook;
    }
    const float way = Flat(from, place);
    for (const engine::WeakHandle<BaseCharacter>& handle : match->Characters()) {
        const BaseCharacter* hunter = handle.Get();
        if (!IsLivingHunter(hunter)) {
            continue;
        }
        const float distance = Flat(hunter->GetTransform().Position(), place);
        // The bot's own way is the same for each hunter, so both minima come from the same one.
        // With the bot 5 m from the place and hunters 12 m and 4 m from it, the leads are 7 and
        // -1: Lead ends at -1 and Nearest at 4.
        outlook.Lead = std::fmin(outlook.Lead, distance - way);
        outlook.Nearest = std::fmin(outlook.Nearest, distance);
    }
    return outlook;
}

float Flee::NearestHunter(const engine::Vector3& position)
{
    float nearest = Infinity;
    if (const GameMatch* match = CurrentMatch()) {
        for (const engine::WeakHandle<BaseCharacter>& handle : match->Characters()) {
            if (const BaseCharacter* hunter = handle.Get(); IsLivingHunter(hunter)) {
                nearest = std::fmin(nearest, Flat(hunter->GetTransform().Position(), position));
            }
        }
    }
    return nearest;
}

int Flee::BestEscape(const engine::Vector3& position) const
{
    const engine::SceneObjectList& waypoints = m_Waypoints.Get();
    int best = -1;
    float bestScore = -Infinity;
    for (int i = 0; i < static_cast<int>(waypoints.size()); ++i) {
        const engine::SceneObject* waypoint = waypoints[i].Get();
        if (waypoint == nullptr) {
            continue;
        }
        const engine::Vector3 place = waypoint->GetTransform().Position();
        // This also passes over the waypoint the bot is standing at, which would otherwise cost it
        // no way at all.
        if (Flat(position, place) < m_MinDistance.Get()) {
            continue;
        }
        const Outlook outlook = Look(position, place);
        // With a weight of 0.5, a hunter at 12 m and a way of 5 m score 7 + 6 = 13; a hunter at 20
        // m and a way of 16 m score 4 + 10 = 14 and win despite the smaller lead. On a tie the
        // earlier waypoint stays.
        const float score = outlook.Lead + m_SafetyWeight.Get() * outlook.Nearest;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

int Flee::RandomWaypoint() const
{
    const engine::SceneObjectList& waypoints = m_Waypoints.Get();
    int others = 0;
    for (int i = 0; i < static_cast<int>(waypoints.size()); ++i) {
        others += i != m_Index && waypoints[i].Get() != nullptr ? 1 : 0;
    }
    if (others == 0) {
        return At(waypoints, m_Index) != nullptr ? m_Index : -1;
    }
    int n = engine::Random::Range(0, others);
    for (int i = 0; i < static_cast<int>(waypoints.size()); ++i) {
        // n counts down on eligible waypoints only, because the tests before it short-circuit.
        // With 0, 1, 3 and 4 live, 1 current and n = 1, index 0 uses up the count and 3 is
        // returned.
        if (i != m_Index && waypoints[i].Get() != nullptr && n-- == 0) {
            return i;
        }
    }
    return -1;
}

bool Flee::Head(int index, bool fleeing)
{
    m_Index = index;
    m_Fleeing = fleeing;
    const engine::SceneObject* waypoint = At(m_Waypoints.Get(), index);
    // The index and the fleeing flag are stored even when this fails; m_Heading = false then makes
    // OnUpdate choose again.
    m_Heading = waypoint != nullptr && SetDestination(waypoint->GetTransform().Position());
    return m_Heading;
}

void Flee::OnStart()
{
    engine::NavMeshMovement::OnStart();
    m_Index = -1;
    m_Heading = false;
    m_Fleeing = false;
    // Due at once, so the first update already looks for hunters.
    m_NextLook = engine::Time::GameTimeExact();
}

engine::TaskStatus Flee::OnUpdate()
{
    const engine::SceneObjectList& waypoints = m_Waypoints.Get();
    bool anyLive = false;
    for (const auto& waypoint : waypoints) {
        anyLive = anyLive || waypoint.Get() != nullptr;
    }
    if (!anyLive) {
        return engine::TaskStatus::Failure;
    }
    const engine::Vector3 position = Owner()->GetTransform().Position();
    const double now = engine::Time::GameTimeExact();
    if (now >= m_NextLook) {
        // Counted from now and not from the missed deadline, so a long frame does not cause a
        // burst of looks.
        m_NextLook = now + static_cast<double>(m_Interval.Get());
        if (NearestHunter(position) < m_AlertDistance.Get()) {
            // Keep a good escape; take a better one when a hunter would get there first.
            const engine::SceneObject* current = At(waypoints, m_Index);
            // The null test must precede Look, which needs the waypoint's position. A hunter 6 m
            // and a bot 4 m from it leave a lead of 2 and the escape is kept; at 3 m the lead is
            // -1 and a new one is sought.
            const bool keep = m_Fleeing && m_Heading && current != nullptr && !HasArrived()
                && Look(position, current->GetTransform().Position()).Lead > 0.0f;
            if (!keep) {
                const int escape = BestEscape(position);
                // If the escape is refused, Head has cleared m_Heading and the roaming step below
                // picks a random waypoint in this same tick. If there is no escape at all, a walk
                // under way simply goes on.
                if (escape >= 0 && Head(escape, true)) {
                    return engine::TaskStatus::Running;
                }
            }
        }
    }
    // Roaming: on to a random waypoint when there or when the way there failed.
    if (!m_Heading || At(waypoints, m_Index) == nullptr || HasArrived()) {
        // The result can be ignored: a failed start leaves m_Heading false, so the next tick draws
        // again.
        Head(RandomWaypoint(), false);
    }
    return engine::TaskStatus::Running;
}

} // namespace chase
