#pragma once

#include "src/network/NetworkMatch.h"

#include "src/core/ScheduledEvent.h"

#include "engine/assets/Template.h"
#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Notification.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Pose.h"

#include <deque>
#include <optional>
#include <vector>

namespace chase {

class BaseCharacter;
class CharacterManager;
class INetworkCharacter;
class SpawnPoint;

// The in-process network layer: it has the shape of a multiplayer layer, but the local process
// is always the server. Turns a match description into spawned characters (one per frame), keeps
// their network characters and tears them down at the end of the match.
class NetworkManager : public engine::Component {
public:
    using SpawnResult = engine::Callback<void(const std::vector<BaseCharacter*>*)>;

    // The one network manager: the most recently created.
    static NetworkManager* Instance() { return s_Instance.Get(); }
    static void DomainReset() { s_Instance.Reset(); }

    // Frame rate 60, no vertical sync.
    void StartNetwork();
    // Stores the description and has the game manager start the match with it.
    void StartNetworkMatch(const NetworkMatch& networkMatch);
    void EndNetworkMatch() { Shutdown(); }
    // Deinitialises and destroys every spawned character, once.
    void Shutdown();
    bool IsServer() const { return true; }

    // The spawn routine: one character per frame at spawn points drawn without repetition, enemy
    // bots held back for the enemy activation delay; `result` receives the characters in actor
    // order in the frame after the last was made.
    engine::Routine SpawnCharactersAsync(NetworkMatch networkMatch, SpawnResult result);
    // Activates the character if it still exists.
    void LateCharacterSpawn(engine::SceneObject* character);

    // A copy of the template's scene object at the pose (no parent), and its component of type T.
    template <typename T>
    T* Spawn(const engine::Template* sceneObjectTemplate, const engine::Vector3& position,
             const engine::Quaternion& rotation)
    {
        if (sceneObjectTemplate == nullptr) {
            engine::Log::Error("NetworkManager.Spawn: no template");
            return nullptr;
        }
        engine::SceneObject* copy = sceneObjectTemplate->Instantiate(engine::Pose{position, rotation});
        return copy != nullptr ? copy->GetComponent<T>() : nullptr;
    }

    const std::optional<NetworkMatch>& CurrentNetworkMatch() const { return m_NetworkMatch; }

    // (index in the actor list, the actor, its character) after each character is set up; for
    // tooling that watches a match (the headless trace).
    engine::Notification<int, const NetworkActor&, BaseCharacter*> CharacterSpawned;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    struct SpawnedCharacter {
        engine::WeakHandle<engine::SceneObject> Object;
        INetworkCharacter* Character = nullptr;
    };

    // Stages of SpawnCharactersAsync. The current map's spawn points (none without a map).
    static const std::vector<SpawnPoint*>& CurrentSpawnPoints();
    // A point drawn from those not used yet (all of the map's again once every one was used).
    static engine::Vector3 DrawSpawnPosition(std::vector<SpawnPoint*>& points,
                                             const std::vector<SpawnPoint*>& mapPoints);
    // The actor's player or bot at the position; null (logged) without a character manager.
    static BaseCharacter* CreateCharacter(CharacterManager* factory, const NetworkActor& actor,
                                          const engine::Vector3& position);
    // Gives the character its actor id and side; an enemy bot waits for the activation delay.
    void SetUpSpawned(BaseCharacter& character, const NetworkActor& actor);
    void HoldBackUntilActivation(engine::SceneObject& character);

    void OnLateSpawnDue();
    static bool IsPending(const ScheduledEvent& call);

    std::optional<NetworkMatch> m_NetworkMatch;
    std::vector<SpawnedCharacter> m_Characters;
    // Enemy bots waiting for their delayed activation, in the order their calls fall due (every
    // call has the same delay, and the scheduler runs due calls in scheduling order).
    std::deque<engine::WeakHandle<engine::SceneObject>> m_LateSpawns;
    std::vector<ScheduledEvent> m_LateSpawnCalls;

    static inline engine::WeakHandle<NetworkManager> s_Instance;
};

} // namespace chase
