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
// Flee scoring: places nearer than this (m) are not worth going to (the survivor keeps moving),
// and the weight of the nearest hunter's distance from a place.
constexpr float MinFleeDistance = 3.0f;
constexpr float SafetyWeight = 0.5f;
// Metres from the current place at which the next one is chosen.
constexpr float PlaceReached = 1.5f;

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool Alive(const BaseCharacter& character) { return character.Health != nullptr && character.Health->IsAlive(); }

// How a place looks to a survivor at `from`: its lead over the hunter that could get there first
// (how much farther that hunter has to go; negative when a hunter is nearer to it), and the
// nearest hunter's distance from it. Both are infinite without hunters.
struct PlaceOutlook {
    float Lead = std::numeric_limits<float>::infinity();
    float Nearest = std::numeric_limits<float>::infinity();

    float Score(float way) const
    {
        return Nearest == std::numeric_limits<float>::infinity() ? -way : Lead + SafetyWeight * Nearest;
    }
};

PlaceOutlook Outlook(const GameMatch& match, const Vector3& from, const Vector3& place)
{
    PlaceOutlook outlook;
    const float way = Flat(from, place);
    for (const engine::WeakHandle<BaseCharacter>& handle : match.Characters()) {
        const BaseCharacter* hunter = handle.Get();
        if (hunter == nullptr || !hunter->IsEnemy || !Alive(*hunter)) {
            continue;
        }
        const float distance = Flat(hunter->GetTransform().Position(), place);
        outlook.Lead = std::fmin(outlook.Lead, distance - way);
        outlook.Nearest = std::fmin(outlook.Nearest, distance);
    }
    return outlook;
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
    SetLook(*player, direction);
    // Running all the way, as a player in a hurry would; a jump is one press.
    engine::Input::SetScriptedButton("Run", direction.SqrMagnitude() > 1e-6f);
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
    if (m_SinceFlee < FleeInterval && m_HasGoal) {
        return true;
    }
    m_SinceFlee = 0.0f;
    const Vector3 position = player.GetTransform().Position();
    // A place is kept until it is reached or a hunter would get there first.
    if (m_HasGoal && Flat(position, m_Goal) >= PlaceReached && Outlook(match, position, m_Goal).Lead > 0.0f) {
        return true;
    }
    const Map* map = MapManager::Instance() != nullptr ? MapManager::Instance()->CurrentMap() : nullptr;
    if (map == nullptr) {
        m_HasGoal = false;
        return false;
    }
    float best = -std::numeric_limits<float>::infinity();
    bool found = false;
    const auto consider = [&](const engine::Component& marker) {
        const Vector3 place = marker.GetTransform().Position();
        const float way = Flat(position, place);
        if (way < MinFleeDistance) {
            return;
        }
        const float score = Outlook(match, position, place).Score(way);
        if (score > best) {
            best = score;
            m_Goal = place;
            found = true;
        }
    };
    for (const Waypoint* waypoint : map->Waypoints()) {
        consider(*waypoint);
    }
    for (const SpawnPoint* spawnPoint : map->SpawnPoints()) {
        consider(*spawnPoint);
    }
    m_HasGoal = found;
    m_SinceReplan = ReplanInterval; // a new place: plan at once
    return m_HasGoal;
}

bool Autopilot::PastLinkStart(const engine::NavMesh* mesh, const Vector3& start, const Vector3& end,
                              const Vector3& position)
{
    if (mesh == nullptr) {
        return false;
    }
    for (int link = 0; link < mesh->LinkCount(); ++link) {
        const engine::NavMeshLink& data = mesh->Link(link);
        const bool forwards = Flat(data.Start, start) < LinkMatch && Flat(data.End, end) < LinkMatch;
        const bool backwards = Flat(data.End, start) < LinkMatch && Flat(data.Start, end) < LinkMatch;
        if (forwards || backwards) {
            const Vector3 along(end.x - start.x, 0.0f, end.z - start.z);
            const Vector3 gone(position.x - start.x, 0.0f, position.z - start.z);
            return Vector3::Dot(along, gone) > 0.0f;
        }
    }
    return false;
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
        // Past the start of a link already (over a ledge's edge, say): its end is next. Walking
        // back to the start would meet the path planned from the mesh behind us again and again.
        if (i + 1 < corners.size() && PastLinkStart(mesh, corners[i], corners[i + 1], position)) {
            continue;
        }
        // Is corners[i - 1] -> corners[i] a jump over a gap that starts where we stand?
        if (mesh != nullptr && Flat(corners[i - 1], position) <= JumpReach) {
            for (int link = 0; link < mesh->LinkCount(); ++link) {
                const engine::NavMeshLink& data = mesh->Link(link);
                if (data.Type != engine::OffMeshLinkType::JumpAcross) {
                    continue;
                }
                const auto joins = [&](const Vector3& from, const Vector3& to) {
                    return Flat(from, corners[i - 1]) < LinkMatch && Flat(to, corners[i]) < LinkMatch;
                };
                jump = jump || joins(data.Start, data.End) || joins(data.End, data.Start);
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
        const CharacterLocomotion* motor = player.CharacterLocomotion;
        const ILookSource* look = motor != nullptr ? motor->LookSource() : nullptr;
        if (look != nullptr) {
            viewYaw = look->SceneObject().GetTransform().Rotation().EulerAngles().y;
        }
        stick = engine::Quaternion::Inverse(engine::Quaternion::Euler(0.0f, viewYaw, 0.0f)) * direction.Normalized();
    }
    engine::Input::SetScriptedAxis("Horizontal", stick.x);
    engine::Input::SetScriptedAxis("Vertical", stick.z);
    m_SticksSet = true;
}

void Autopilot::SetLook(const BaseCharacter& player, const Vector3& direction)
{
    const CharacterLocomotion* motor = player.CharacterLocomotion;
    const ILookSource* look = motor != nullptr ? motor->LookSource() : nullptr;
    if (look == nullptr) {
        return;
    }
    const Vector3 angles = look->SceneObject().GetTransform().Rotation().EulerAngles();
    // The camera follows the run from behind, turning at most MaxLookTurn a frame; standing, it
    // pans slowly. Its pitch sways between looking a little up and well down, so that over a
    // match the view sweeps the walls, the floor and the sky as a player's would.
    float turn = LookPan;
    if (direction.SqrMagnitude() > 1e-6f) {
        const float runYaw = std::atan2(direction.x, direction.z) * engine::Mathf::Rad2Deg;
        turn = engine::Mathf::Clamp(engine::Mathf::DeltaAngle(angles.y, runYaw) * LookFollow, -MaxLookTurn,
                                    MaxLookTurn);
    }
    const float pitch = engine::Mathf::DeltaAngle(0.0f, angles.x);
    const float swayPitch = 20.0f + 35.0f * std::sin(engine::Time::GameTime() * 0.7f);
    // The handler turns the pitch by minus "Mouse Y" (positive looks down).
    const float lookUp = -engine::Mathf::Clamp((swayPitch - pitch) * LookFollow, -MaxLookTurn, MaxLookTurn);
    engine::Input::SetScriptedAxis("Mouse X", turn);
    engine::Input::SetScriptedAxis("Mouse Y", lookUp);
    m_LookSet = true;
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
        engine::Input::SetScriptedButton("Run", false);
        m_SticksSet = false;
        m_JumpHeld = false;
    }
    if (m_LookSet) {
        engine::Input::SetScriptedAxis("Mouse X", 0.0f);
        engine::Input::SetScriptedAxis("Mouse Y", 0.0f);
        m_LookSet = false;
    }
}

void Autopilot::OnDisable() { Release(); }

} // namespace chase
