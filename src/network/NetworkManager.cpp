/*
 * Carries a match's characters from spawn to removal. SpawnCharactersAsync walks the actor list,
 * and for each actor draws a point, creates and sets up the character and records it in
 * m_Characters, which Shutdown later walks to remove them. Enemy bots are switched off during
 * set-up and queue in m_LateSpawns, with a scheduler call made for each to switch the front one
 * back on. Those calls are bound to this component, so OnDestroy cancels the ones still pending.
 */
#include "src/network/NetworkManager.h"

#include "src/characters/BaseCharacter.h"
#include "src/characters/NpcCharacter.h"
#include "src/characters/PlayerCharacter.h"
#include "src/core/Scheduler.h"
#include "src/game/CharacterManager.h"
#include "src/game/GameComponents.h"
#include "src/game/GameManager.h"
#include "src/game/Map.h"
#include "src/game/MapManager.h"
#include "src/game/SpawnPoint.h"
#include "src/network/INetworkCharacter.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace chase {

CHASE_STARTUP_HOOK(NetworkManager::DomainReset);

void NetworkManager::OnCreate() { s_Instance = this; }

bool NetworkManager::IsPending(const ScheduledEvent& call)
{
    const std::vector<ScheduledEvent>& pending = Scheduler::ScheduledEvents();
    return std::find(pending.begin(), pending.end(), call) != pending.end();
}

void NetworkManager::OnDestroy()
{
    // The delayed activations name this component; none may run once it is gone.
    for (const ScheduledEvent& call : m_LateSpawnCalls) {
        if (IsPending(call)) {
            Scheduler::Cancel(call);
        }
    }
    m_LateSpawnCalls.clear();
}

void NetworkManager::StartNetwork()
{
    engine::Time::SetTargetFrameRate(60);
    engine::Time::SetVSyncCount(0);
}

void NetworkManager::StartNetworkMatch(const NetworkMatch& networkMatch)
{
    m_NetworkMatch = networkMatch;
    // Without a game manager the description is still stored, but no match starts.
    if (GameManager* manager = GameManager::Instance()) {
        manager->StartMatch(networkMatch);
    }
}

void NetworkManager::Shutdown()
{
    for (SpawnedCharacter& spawned : m_Characters) {
        engine::SceneObject* object = spawned.Object.Get();
        // Empty when the character was never made, was already destroyed, or left in an earlier
        // Shutdown. Character is a plain pointer, so it is used only after this test.
        if (object == nullptr) {
            continue;
        }
        // Comes before Destroy so that listeners hear of the departure while the object still
        // exists.
        spawned.Character->Deinitialize();
        engine::SceneObject::Destroy(object);
        // Each character leaves exactly once, however often Shutdown runs.
        spawned = SpawnedCharacter();
    }
}

void NetworkManager::LateCharacterSpawn(engine::SceneObject* character)
{
    if (character != nullptr && !character->IsDestroying()) {
        character->SetActive(true);
    }
}

// The call doesn't say which character it is for; it takes the front of the queue. An entry is
// removed even if its character is gone, which keeps calls and entries in step: with bots A and B
// waiting and A destroyed early, the first call drops A's entry and the second still activates B.
void NetworkManager::OnLateSpawnDue()
{
    if (m_LateSpawns.empty()) {
        return;
    }
    const engine::WeakHandle<engine::SceneObject> character = m_LateSpawns.front();
    m_LateSpawns.pop_front();
    LateCharacterSpawn(character.Get());
}

// Both parameters are taken by value because the routine outlives the call that starts it;
// references could dangle after the first wait.
engine::Routine NetworkManager::SpawnCharactersAsync(NetworkMatch networkMatch, SpawnResult result)
{
    const std::shared_ptr<NetworkMatch::ActorList> actors = networkMatch.Actors;
    std::vector<BaseCharacter*> characters(actors->size(), nullptr);
    m_Characters.assign(actors->size(), SpawnedCharacter());

    if (!IsServer()) {
        if (result) {
            result(nullptr);
        }
        co_return;
    }

    const std::vector<SpawnPoint*>& mapPoints = CurrentSpawnPoints();
    // A working copy: each draw erases from it, while mapPoints stays whole for refilling.
    std::vector<SpawnPoint*> points = mapPoints;
    if (points.empty()) {
        // Nowhere to put anyone: the match never gets its characters (the game manager ends a
        // match whose local player did not spawn).
        engine::Log::Error("NetworkManager: the map has no spawn points; no character can spawn");
        co_return;
    }

    CharacterManager* factory = GameComponents::Instance() != nullptr
                                    ? GameComponents::Instance()->GetCharacterManager()
                                    : nullptr;
    // The actor count is read afresh every time: the list is shared with whoever built it.
    for (std::size_t i = 0; i < actors->size(); ++i) {
        // The list may grow during a wait. With four actors at the start and a fifth added, i = 4
        // reaches the old size and both vectors grow to five, keeping their indices aligned.
        if (i >= characters.size()) {
            characters.resize(i + 1, nullptr);
            m_Characters.resize(i + 1);
        }
        const engine::Vector3 position = DrawSpawnPosition(points, mapPoints);
        // Copied, since an append to the shared list could move its elements while listeners still
        // use this one.
        const NetworkActor actor = (*actors)[i];
        if (BaseCharacter* character = CreateCharacter(factory, actor, position)) {
            SetUpSpawned(*character, actor);
            characters[i] = character;
            m_Characters[i] = {&character->GetSceneObject(), character->NetworkCharacter};
            CharacterSpawned.Invoke(static_cast<int>(i), actor, character);
        }
        co_await engine::NextFrame{};
    }

    // The vector is local to the routine, so the receiver must copy what it wants to keep. Entries
    // are null where no character could be made.
    if (result) {
        result(&characters);
    }
}

const std::vector<SpawnPoint*>& NetworkManager::CurrentSpawnPoints()
{
    static const std::vector<SpawnPoint*> noPoints;
    const Map* map = MapManager::Instance() != nullptr ? MapManager::Instance()->CurrentMap() : nullptr;
    return map != nullptr ? map->SpawnPoints() : noPoints;
}

engine::Vector3 NetworkManager::DrawSpawnPosition(std::vector<SpawnPoint*>& points,
                                                  const std::vector<SpawnPoint*>& mapPoints)
{
    // The upper bound is excluded: three points give 0 to 2. The refill below keeps the list from
    // being empty at the next draw, so a fourth actor chooses among all three again.
    const int drawn = engine::Random::Range(0, static_cast<int>(points.size()));
    const engine::Vector3 position = points[static_cast<std::size_t>(drawn)]->GetTransform().Position();
    points.erase(points.begin() + drawn);
    if (points.empty()) {
        points = mapPoints;
    }
    return position;
}

BaseCharacter* NetworkManager::CreateCharacter(CharacterManager* factory, const NetworkActor& actor,
                                               const engine::Vector3& position)
{
    if (factory == nullptr) {
        engine::Log::Error("NetworkManager: the scene's component registry has no character manager");
        return nullptr;
    }
    if (actor.IsBot) {
        return factory->CreateBot(position, engine::Quaternion::Identity(), nullptr);
    }
    return factory->CreatePlayer(position, engine::Quaternion::Identity(), nullptr);
}

// The id is set before the side because initialising the network character raises its spawn event.
// Only bots are held back; a local player who starts as an enemy stays active.
void NetworkManager::SetUpSpawned(BaseCharacter& character, const NetworkActor& actor)
{
    character.Initialize(actor.ActorId);
    if (character.NetworkCharacter != nullptr) {
        character.NetworkCharacter->Initialize(actor.IsEnemy);
    }
    if (actor.IsEnemy && actor.IsBot) {
        HoldBackUntilActivation(character.GetSceneObject());
    }
}

void NetworkManager::HoldBackUntilActivation(engine::SceneObject& character)
{
    character.SetActive(false);
    const float delay = static_cast<float>(GameManager::Instance()->EnemyActivationDelay());
    m_LateSpawns.emplace_back(&character);
    // Drops calls that are no longer pending, so the list doesn't grow from match to match.
    std::erase_if(m_LateSpawnCalls, [](const ScheduledEvent& call) { return !IsPending(call); });
    const ScheduledEvent call =
        Scheduler::Schedule(delay, engine::Callback<void()>::Bind<&NetworkManager::OnLateSpawnDue>(this));
    if (call) {
        m_LateSpawnCalls.push_back(call);
    }
}

} // namespace chase
