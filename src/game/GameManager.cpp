#include "src/game/GameManager.h"

#include "src/characters/SkinManager.h"
#include "src/core/EventHandler.h"
#include "src/core/MonetizationEventHandler.h"
#include "src/game/BaseModeData.h"
#include "src/game/Events.h"
#include "src/game/GameComponents.h"
#include "src/game/GameMatch.h"
#include "src/game/MapManager.h"
#include "src/network/NetworkManager.h"
#include "src/network/NetworkMatch.h"

#include "engine/assets/Assets.h"
#include "engine/assets/FieldList.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace chase {

namespace {
using engine::Callback;
}

void GameManager::Describe(engine::FieldList<GameManager>& fields)
{
    fields.Add("m_NetworkTemplate", &GameManager::m_NetworkTemplate);
    fields.Add("m_EnemyActivationDelay", &GameManager::m_EnemyActivationDelay);
}

GameManager::GameManager() = default;
GameManager::~GameManager() = default;

void GameManager::OnCreate()
{
    Singleton<GameManager>::OnCreate();
    m_DebugMode = engine::Assets::Load<BaseModeData>("Modes/Default");
    if (m_DebugMode == nullptr) {
        engine::Log::Error("GameManager: the mode data \"Modes/Default\" could not be loaded");
    }
    engine::Time::SetTargetFrameRate(60);
    PrepareNetwork();
    if (SkinManager* skins = SkinManager::Instance(); skins != nullptr && !skins->TemplatesPreloaded()) {
        skins->PreloadTemplates(m_DebugMode != nullptr ? m_DebugMode->PlayerCount() : 0);
    }
    MonetizationEventHandler::Execute(MonetizationEventHandler::GameLoadedEvent);
}

void GameManager::PrepareNetwork()
{
    if (m_NetworkTemplate == nullptr || m_NetworkTemplate->Instantiate() == nullptr) {
        engine::Log::Error("GameManager: the network manager template (m_NetworkTemplate) could not be copied");
        return;
    }
    if (NetworkManager* network = NetworkManager::Instance()) {
        network->StartNetwork();
    }
}

NetworkMatch GameManager::GenerateDebugNetworkMatch(bool isEnemy) const
{
    const int players = m_DebugMode != nullptr ? m_DebugMode->PlayerCount() : 0;
    const int enemies = m_DebugMode != nullptr ? m_DebugMode->EnemyCount() : 0;
    auto actors = std::make_shared<NetworkMatch::ActorList>();
    actors->emplace_back(0, false, isEnemy);
    for (int id = isEnemy ? 0 : 1; id < players; ++id) {
        actors->emplace_back(id, true, false);
    }
    for (int id = isEnemy ? 1 : 0; id < enemies; ++id) {
        actors->emplace_back(id, true, true);
    }
    return NetworkMatch(m_DebugMode != nullptr ? m_DebugMode->Index() : 0, std::move(actors));
}

void GameManager::StartGame(bool isEnemy)
{
    if (m_CurrentMatch != nullptr) {
        return;
    }
    EventHandler::Execute(Events::OnMatchWillStart);
    if (MapManager* maps = MapManager::Instance()) {
        GameComponents* components = GameComponents::Instance();
        maps->StartMap(components != nullptr ? components->DebugMap() : nullptr);
    }
    if (NetworkManager* network = NetworkManager::Instance()) {
        network->StartNetworkMatch(GenerateDebugNetworkMatch(isEnemy));
    } else {
        engine::Log::Error("GameManager.StartGame: there is no network manager");
    }
}

void GameManager::StartMatch(const NetworkMatch& networkMatch)
{
    // The first character is created inside the construction, while CurrentMatch is still unset.
    auto match = std::make_unique<GameMatch>(networkMatch);
    m_CurrentMatch = std::move(match);
    m_CurrentMatch->OnStarted().AddListener(Callback<void()>::Bind<&GameManager::OnMatchStarted>(this));
}

void GameManager::OnMatchStarted()
{
    m_CurrentMatch->OnStarted().RemoveListener(Callback<void()>::Bind<&GameManager::OnMatchStarted>(this));
    EventHandler::Execute(Events::OnMatchStarted);
    // The monetization manager, when it exists, asks for an interstitial here.
}

void GameManager::OnPlayerWin()
{
    StopAllRoutines();
    EndGame();
}

void GameManager::OnPlayerLose()
{
    StopAllRoutines();
    EndGame();
}

void GameManager::EndGame()
{
    StopAllRoutines();
    if (MapManager* maps = MapManager::Instance()) {
        maps->ClearMap();
    }
    if (NetworkManager* network = NetworkManager::Instance()) {
        network->EndNetworkMatch();
    }
    if (SkinManager* skins = SkinManager::Instance()) {
        skins->ResetPreloadedTemplates();
    }
    EndMatch();
}

void GameManager::EndMatch()
{
    if (m_CurrentMatch == nullptr) {
        return;
    }
    m_CurrentMatch->Clear();
    m_CurrentMatch.reset();
    EventHandler::Execute(Events::OnMatchEnded);
}

} // namespace chase
