#include "app/chase/Autopilot.h"

#include "src/camera/ILookSource.h"
#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/characters/PlayerCharacter.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "src/game/Map.h"
#include "src/game/MapManager.h"
#include "src/game/SpawnPoint.h"
#include "src/game/Waypoint.h"
#include "src/locomotion/CharacterLocomotion.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/navigation/NavMesh.h"

#include <cmath>
#include <limits>

namespace chase {

namespace {

using engine::Vector3;

// Horizontal distance (m) at which a path corner counts as reached.
constexpr float CornerReach = 0.4f;
// Metres within which a path corner and a link's end are the same point.
constexpr float LinkMatch = 0.7f;
// Metres from a jump link's start at which the jump is pressed.
constexpr float JumpReach = 0.6f;
// Flee scoring: the share of the way to a place that counts against it, the distance (m) from
// the way within which a hunter spoils it, and what that costs (m).
constexpr float WayWeight = 0.3f;
constexpr float HunterNearWay = 4.0f;
constexpr float WayPenalty = 10.0f;
// A new place must beat the current one by this much (m) to replace it.
constexpr float FleeHysteresis = 2.0f;

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool Alive(const BaseCharacter& character) { return character.Health != nullptr && character.Health->IsAlive(); }

// Horizontal distance (m) from point p to the segment a..b.
float DistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float length2 = dx * dx + dz * dz;
    float t = length2 > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / length2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
}

// The flee score of a place: how far the nearest hunter is from it, less a share of the way
// there, less a penalty when a hunter stands near the way.
float FleeScore(const GameMatch& match, const Vector3& from, const Vector3& place)
{
    float nearest = std::numeric_limits<float>::infinity();
    bool blocked = false;
    for (const engine::WeakHandle<BaseCharacter>& handle : match.Characters()) {
        const BaseCharacter* hunter = handle.Get();
        if (hunter == nullptr || !hunter->IsEnemy || !Alive(*hunter)) {
            continue;
        }
        const Vector3 at = hunter->GetTransform().Position();
        nearest = std::fmin(nearest, Flat(at, place));
        blocked = blocked || DistanceToSegment(at, from, place) < HunterNearWay;
    }
    if (nearest == std::numeric_limits<float>::infinity()) {
        nearest = 0.0f; // no hunter: every place is as good; the nearest wins by the way
    }
    return nearest - WayWeight * Flat(from, place) - (blocked ? WayPenalty : 0.0f);
}

} // namespace

void Autopilot::OnUpdate()
{
    const GameManager* manager = GameManager::Instance();
    const GameMatch* match = manager != nullptr ? manager->CurrentMatch() : nullptr;
    const PlayerCharacter* player = PlayerCharacter::Local();
    if (match == nullptr || !match->IsActive() || player == nullptr || !Alive(*player)) {
        Release();
        return;
    }
    const float dt = engine::Time::DeltaTime();
    m_SinceReplan += dt;
    m_SinceFlee += dt;
    if (!ChooseGoal(*match, *player)) {
        Release();
        return;
    }
    const Vector3 position = player->GetTransform().Position();
    engine::NavMesh* mesh = engine::NavMesh::Current();
    if (m_SinceReplan >= ReplanInterval) {
        m_SinceReplan = 0.0f;
        if (mesh == nullptr || !mesh->CalculatePath(position, m_Goal, m_Path)) {
            m_Path.Clear();
        }
    }
    bool jump = false;
    Vector3 direction = Steer(position, jump);
    if (m_Path.Corners.empty()) {
        // Off the mesh (in the air over a gap, or pushed off): straight for the goal.
        direction = Vector3(m_Goal.x - position.x, 0.0f, m_Goal.z - position.z);
    }
    SetStick(*player, direction);
    const bool press = jump && !m_JumpHeld;
    engine::Input::SetScriptedButton("Jump", press);
    m_JumpHeld = press;
}

bool Autopilot::ChooseGoal(const GameMatch& match, const BaseCharacter& player)
{
    return player.IsEnemy ? ChooseChaseGoal(match, player) : ChooseFleeGoal(match, player);
}

bool Autopilot::ChooseChaseGoal(const GameMatch& match, const BaseCharacter& player)
{
    const Vector3 position = player.GetTransform().Position();
    const BaseCharacter* quarry = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    for (const engine::WeakHandle<BaseCharacter>& handle : match.Characters()) {
        const BaseCharacter* character = handle.Get();
        if (character == nullptr || character == &player || character->IsEnemy || !Alive(*character)) {
            continue;
        }
        const float distance = Vector3::Distance(position, character->GetTransform().Position());
        if (distance < nearest) {
            nearest = distance;
            quarry = character;
        }
    }
    if (quarry == nullptr) {
        m_HasGoal = false;
        return false;
    }
    if (quarry != m_Quarry.Get()) {
        m_Quarry = quarry;
        m_SinceReplan = ReplanInterval; // a new quarry: plan at once
    }
    m_Goal = quarry->GetTransform().Position();
    m_HasGoal = true;
    return true;
}

bool Autopilot::ChooseFleeGoal(const GameMatch& match, const BaseCharacter& player)
{
    if (m_HasGoal && m_SinceFlee < FleeInterval) {
        return true;
    }
    m_SinceFlee = 0.0f;
    const Map* map = MapManager::Instance() != nullptr ? MapManager::Instance()->CurrentMap() : nullptr;
    if (map == nullptr) {
        m_HasGoal = false;
        return false;
    }
    const Vector3 position = player.GetTransform().Position();
    float best = m_HasGoal ? FleeScore(match, position, m_Goal) + FleeHysteresis : -std::numeric_limits<float>::infinity();
    bool changed = false;
    const auto consider = [&](const engine::Component& marker) {
        const Vector3 place = marker.GetTransform().Position();
        const float score = FleeScore(match, position, place);
        if (score > best) {
            best = score;
            m_Goal = place;
            changed = true;
        }
    };
    for (const Waypoint* waypoint : map->Waypoints()) {
        consider(*waypoint);
    }
    for (const SpawnPoint* spawnPoint : map->SpawnPoints()) {
        consider(*spawnPoint);
    }
    m_HasGoal = m_HasGoal || changed;
    if (changed) {
        m_SinceReplan = ReplanInterval; // a new place: plan at once
    }
    return m_HasGoal;
}

Vector3 Autopilot::Steer(const Vector3& position, bool& jump)
{
    jump = false;
    const auto& corners = m_Path.Corners;
    const engine::NavMesh* mesh = engine::NavMesh::Current();
    for (std::size_t i = 1; i < corners.size(); ++i) {
        if (Flat(corners[i], position) <= CornerReach && i + 1 < corners.size()) {
            continue;
        }
        // Is corners[i - 1] -> corners[i] a jump over a gap that starts where we stand?
        if (mesh != nullptr && Flat(corners[i - 1], position) <= JumpReach) {
            for (int link = 0; link < mesh->LinkCount(); ++link) {
                const engine::NavMeshLink& data = mesh->Link(link);
                if (data.Type != engine::OffMeshLinkType::JumpAcross) {
                    continue;
                }
                const bool forwards = Flat(data.Start, corners[i - 1]) < LinkMatch && Flat(data.End, corners[i]) < LinkMatch;
                const bool backwards = Flat(data.End, corners[i - 1]) < LinkMatch && Flat(data.Start, corners[i]) < LinkMatch;
                jump = jump || forwards || backwards;
            }
        }
        return Vector3(corners[i].x - position.x, 0.0f, corners[i].z - position.z);
    }
    return Vector3::Zero();
}

void Autopilot::SetStick(const BaseCharacter& player, const Vector3& direction)
{
    Vector3 stick = Vector3::Zero();
    if (direction.SqrMagnitude() > 1e-6f) {
        // The movement types turn the stick by the look source's heading.
        float viewYaw = 0.0f;
        const ILookSource* look = player.CharacterLocomotion != nullptr ? player.CharacterLocomotion->LookSource() : nullptr;
        if (look != nullptr) {
            viewYaw = look->SceneObject().GetTransform().Rotation().EulerAngles().y;
        }
        stick = engine::Quaternion::Inverse(engine::Quaternion::Euler(0.0f, viewYaw, 0.0f)) * direction.Normalized();
    }
    engine::Input::SetScriptedAxis("Horizontal", stick.x);
    engine::Input::SetScriptedAxis("Vertical", stick.z);
    m_SticksSet = true;
}

void Autopilot::Release()
{
    m_HasGoal = false;
    m_Path.Clear();
    m_Quarry.Reset();
    if (m_SticksSet || m_JumpHeld) {
        engine::Input::SetScriptedAxis("Horizontal", 0.0f);
        engine::Input::SetScriptedAxis("Vertical", 0.0f);
        engine::Input::SetScriptedButton("Jump", false);
        m_SticksSet = false;
        m_JumpHeld = false;
    }
}

void Autopilot::OnDisable() { Release(); }

} // namespace chase
