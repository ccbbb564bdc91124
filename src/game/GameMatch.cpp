/*
 * Builds one match and follows its state. The constructor copies and starts the mode, then
 * launches the spawn routine, which reports to OnCharactersSpawned when it is done. That method
 * records the characters and either stores a refusal, which GameManager.OnUpdate acts on, or
 * notifies listeners and turns play on. From then on pause events switch the active flag.
 * Characters are held by weak handles, so code that walks them must skip expired ones.
 */
#include "src/game/GameMatch.h"

#include "src/characters/BaseCharacter.h"
#include "src/characters/NpcCharacter.h"
#include "src/characters/PlayerCharacter.h"
#include "src/core/EventHandler.h"
#include "src/game/BaseMode.h"
#include "src/game/BaseModeData.h"
#include "src/game/Events.h"
#include "src/game/GameManager.h"
#include "src/network/NetworkManager.h"
#include "src/network/NetworkMatch.h"

#include "engine/assets/Template.h"
#include "engine/core/Log.h"

namespace chase {

namespace {
using engine::Callback;
}

GameMatch::GameMatch(const NetworkMatch& networkMatch)
{
    const std::shared_ptr<BaseModeData> data = BaseModeData::LoadMode(networkMatch.ModeIndex);
    if (data == nullptr || data->ModeTemplate() == nullptr) {
        engine::Log::Error("GameMatch: no mode data with index {} and a mode template under \"Modes/\"",
                           networkMatch.ModeIndex);
    } else if (engine::SceneObject* copy = data->ModeTemplate()->Instantiate()) {
        m_Mode = copy->GetComponent<BaseMode>();
        if (BaseMode* mode = m_Mode.Get()) {
            mode->Initialize(data);
        } else {
            engine::Log::Error("GameMatch: the mode template '{}' has no mode component", data->ModeTemplate()->Path());
        }
    }

    NetworkManager* network = NetworkManager::Instance();
    GameManager* manager = GameManager::Instance();
    if (network != nullptr && manager != nullptr) {
        // The callback points at this match, so the routine must be stopped before the match is
        // destroyed.
        manager->StartRoutine(network->SpawnCharactersAsync(
            networkMatch, Callback<void(const std::vector<BaseCharacter*>*)>::Bind<&GameMatch::OnCharactersSpawned>(this)));
    }
    EventHandler::Subscribe(Events::OnMatchPaused, Callback<void(bool)>::Bind<&GameMatch::OnMatchPaused>(this));
}

GameMatch::~GameMatch()
{
    EventHandler::Unsubscribe(Events::OnMatchPaused, Callback<void(bool)>::Bind<&GameMatch::OnMatchPaused>(this));
}

void GameMatch::OnCharactersSpawned(const std::vector<BaseCharacter*>* characters)
{
    m_Characters.clear();
    if (characters != nullptr) {
        m_Characters.assign(characters->begin(), characters->end());
    }
    // Set even when the list is empty or a refusal follows: it says that spawning is over, not
    // that the match can run.
    m_HasCharacters = true;
    m_Refusal = CheckCharacters();
    if (!m_Refusal.empty()) {
        engine::Log::Error("GameMatch: the match cannot be played: {}", m_Refusal);
        return;
    }
    // Listeners run before the flag is set, so IsActive is still false while they handle the
    // start.
    m_OnStarted.Invoke();
    m_IsActive = true;
}

// Characters without an NpcCharacter, such as the player, pass unchecked. The first bot with a
// problem decides the result.
std::string GameMatch::CheckCharacters() const
{
    for (const engine::WeakHandle<BaseCharacter>& handle : m_Characters) {
        const BaseCharacter* character = handle.Get();
        const auto* bot = character != nullptr ? character->GetComponent<NpcCharacter>() : nullptr;
        if (std::string problem = bot != nullptr ? bot->TreeProblem() : std::string(); !problem.empty()) {
            return problem;
        }
    }
    return {};
}

BaseCharacter* GameMatch::GetCharacter(int actorId) const
{
    for (const engine::WeakHandle<BaseCharacter>& handle : m_Characters) {
        if (BaseCharacter* character = handle.Get(); character != nullptr && character->ActorId == actorId) {
            return character;
        }
    }
    return nullptr;
}

PlayerCharacter* GameMatch::GetLocalPlayer() const { return PlayerCharacter::Local(); }

// Does nothing when the mode was never created or is already gone.
void GameMatch::Clear()
{
    if (BaseMode* mode = m_Mode.Get()) {
        engine::SceneObject::Destroy(&mode->GetSceneObject());
    }
}

} // namespace chase
