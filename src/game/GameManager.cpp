/*
 * Drives the game from the start menu to the end of a match. StartGame checks the data, starts the
 * map and hands a generated description to the network manager, which calls back StartMatch to
 * build the GameMatch. The match's spawn routine runs on this object, and its end leads to
 * OnMatchStarted. Closed result windows and failures found late all pass through EndGame, which
 * stops the routines before the match they refer to is dropped. Whether m_CurrentMatch is set
 * decides if a new game is accepted.
 */
#include "src/game/GameManager.h"

#include "src/characters/NpcCharacter.h"
#include "src/characters/PlayerCharacter.h"
#include "src/characters/SkinManager.h"
#include "src/core/EventHandler.h"
#include "src/core/MonetizationEventHandler.h"
#include "src/game/BaseModeData.h"
#include "src/game/Events.h"
#include "src/game/GameComponents.h"
#include "src/game/BaseMode.h"
#include "src/game/GameMatch.h"
#include "src/game/Map.h"
#include "src/game/MapManager.h"
#include "src/network/NetworkManager.h"
#include "src/network/NetworkMatch.h"
#include "src/monetization/MonetizationManager.h"

#include "engine/assets/Assets.h"
#include "engine/assets/FieldList.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

namespace chase {

namespace {

using engine::Callback;

constexpr const char* DefaultModePath = "Modes/Default";

// Empty when the template loaded and its root has a T; else what is wrong with it.
template <typename T>
std::string CheckTemplate(const std::shared_ptr<engine::Template>& found, std::string_view field, std::string_view type)
{
    if (found == nullptr) {
        return fmt::format("{} is not set or could not be loaded", field);
    }
    if (!found->RootHas<T>()) {
        return fmt::format("{} '{}' has no {} component on its root", field, found->Path(), type);
    }
    return {};
}

// Repeats the lookup by index that GameMatch does later, so a mode that loads by path but cannot
// be found by its index is caught before anything starts.
std::string CheckMode(const BaseModeData* debugMode)
{
    if (debugMode == nullptr) {
        return fmt::format("the mode data \"{}\" could not be loaded", DefaultModePath);
    }
    const std::shared_ptr<BaseModeData> data = BaseModeData::LoadMode(debugMode->Index());
    if (data == nullptr) {
        return fmt::format("no mode data under \"Modes/\" has the index {}", debugMode->Index());
    }
    return CheckTemplate<BaseMode>(data->ModeTemplate(), "the mode data's m_ModeTemplate", "mode");
}

// A missing registry and an empty map reference give the same message, since either way there is
// no map to play on.
std::string CheckMap(const GameComponents* components)
{
    const Map* map = components != nullptr ? components->DebugMap() : nullptr;
    if (map == nullptr) {
        return "the scene has no map (GameComponents.m_DebugMap)";
    }
    if (map->SpawnPoints().empty()) {
        return fmt::format("the map '{}' has no spawn points", map->GetSceneObject().Name());
    }
    return {};
}

// The player template is checked first, and its problem hides any problem of the bot template.
std::string CheckCharacters(const GameComponents* components)
{
    const CharacterManager* characters = components != nullptr ? components->GetCharacterManager() : nullptr;
    if (characters == nullptr) {
        return "the scene has no character manager (GameComponents.m_CharacterManager)";
    }
    if (std::string problem = CheckTemplate<PlayerCharacter>(characters->playerCharacterTemplate,
                                                             "the player template (playerCharacterTemplate)",
                                                             "PlayerCharacter");
        !problem.empty()) {
        return problem;
    }
    return CheckTemplate<NpcCharacter>(characters->botCharacterTemplate, "the bot template (botCharacterTemplate)",
                                       "NpcCharacter");
}

} // namespace

void GameManager::Describe(engine::FieldList<GameManager>& fields)
{
    fields.Add("m_NetworkTemplate", &GameManager::m_NetworkTemplate);
    fields.Add("m_EnemyActivationDelay", &GameManager::m_EnemyActivationDelay);
}

GameManager::GameManager() = default;
GameManager::~GameManager() = default;

// Prepares what has to exist before the menu can start a game. A failed load is logged and not
// fatal: m_DebugMode stays null, and CheckPlayable then refuses each start.
void GameManager::OnCreate()
{
    Singleton<GameManager>::OnCreate();
    m_DebugMode = engine::Assets::Load<BaseModeData>(DefaultModePath);
    if (m_DebugMode == nullptr) {
        engine::Log::Error("GameManager: the mode data \"{}\" could not be loaded", DefaultModePath);
    } else if (const std::string problem = m_DebugMode->CheckCounts(); !problem.empty()) {
        // Refused whole: a count out of range would size the skin preload and every match.
        engine::Log::Error("GameManager: the mode data \"{}\" cannot make a match: {}", DefaultModePath, problem);
        m_DebugMode.reset();
    }
    engine::Time::SetTargetFrameRate(60);
    PrepareNetwork();
    if (SkinManager* skins = SkinManager::Instance(); skins != nullptr && !skins->TemplatesPreloaded()) {
        skins->PreloadTemplates(m_DebugMode != nullptr ? m_DebugMode->PlayerCount() : 0);
    }
    MonetizationEventHandler::Execute(MonetizationEventHandler::GameLoadedEvent);
}

// The copy is made before Instance is asked, because the template is what brings the network
// manager into the scene. If the copy fails, the network is not started.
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

// Lists the local player first and fills both sides up to their counts, with the player taking one
// place on the chosen side. For 4 players and 2 enemies, a survivor gets bots 1 to 3 beside them
// and enemy bots 0 and 1; an enemy faces survivor bots 0 to 3 with enemy bot 1 as partner. Both
// lists hold six actors. Ids count within a side, so the same id can occur on both.
NetworkMatch GameManager::GenerateDebugNetworkMatch(bool isEnemy) const
{
    const int players = m_DebugMode != nullptr ? m_DebugMode->PlayerCount() : 0;
    const int enemies = m_DebugMode != nullptr ? m_DebugMode->EnemyCount() : 0;
    auto actors = std::make_shared<NetworkMatch::ActorList>();
    actors->emplace_back(0, false, isEnemy);
    // Starting at 1 leaves out the place the local player has taken; the loop for the enemies
    // mirrors this.
    for (int id = isEnemy ? 0 : 1; id < players; ++id) {
        actors->emplace_back(id, true, false);
    }
    for (int id = isEnemy ? 1 : 0; id < enemies; ++id) {
        actors->emplace_back(id, true, true);
    }
    return NetworkMatch(m_DebugMode != nullptr ? m_DebugMode->Index() : 0, std::move(actors));
}

// Changes nothing, so it can be called without starting a game.
std::string GameManager::CheckPlayable() const
{
    const GameComponents* components = GameComponents::Instance();
    // All three checks run before the loop looks at the first result, so each must cope with null
    // input by itself. The order in the list decides which problem is reported.
    for (std::string problem : {CheckMode(m_DebugMode.get()), CheckMap(components), CheckCharacters(components)}) {
        if (!problem.empty()) {
            return problem;
        }
    }
    if (NetworkManager::Instance() == nullptr) {
        return "there is no network manager (m_NetworkTemplate)";
    }
    return {};
}

// A refused start returns before any event is raised, leaving the manager idle with the reason in
// m_StartProblem. A call during a running match is ignored and leaves that text as it was.
void GameManager::StartGame(bool isEnemy)
{
    if (m_CurrentMatch != nullptr) {
        return;
    }
    if (const std::string problem = CheckPlayable(); !problem.empty()) {
        engine::Log::Error("GameManager: the game cannot start: {}", problem);
        m_StartProblem = fmt::format("The game cannot start: {}", problem);
        return;
    }
    // Cleared only after the checks have passed; StartMatch or OnUpdate may still set it again for
    // this same game.
    m_StartProblem.clear();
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

// Takes ownership of the new match and checks at once what construction should have produced: a
// mode and the local player, who is created by the first step of the spawn routine.
void GameManager::StartMatch(const NetworkMatch& networkMatch)
{
    // The first character is created inside the construction, while CurrentMatch is still unset.
    auto match = std::make_unique<GameMatch>(networkMatch);
    m_CurrentMatch = std::move(match);
    // The listener can only be added once the match exists, so the spawn routine must still be
    // under way here for its end to be heard.
    m_CurrentMatch->OnStarted().AddListener(Callback<void()>::Bind<&GameManager::OnMatchStarted>(this));
    // What the data checks before the start cannot see: a copy that lost a part on the way.
    // Such a match would run forever, so it ends at once.
    const BaseMode* mode = m_CurrentMatch->Mode();
    if (mode == nullptr || !mode->IsPlayable() || PlayerCharacter::Local() == nullptr) {
        const char* problem = mode == nullptr          ? "it has no mode"
                              : !mode->IsPlayable()    ? "its mode is incomplete"
                                                       : "the local player did not spawn";
        engine::Log::Error("GameManager: the match cannot be played: {}", problem);
        m_StartProblem = fmt::format("The game cannot start: {}", problem);
        // The reason is stored first, so listeners of the match's end can already read it through
        // StartProblem.
        EndGame();
    }
}

void GameManager::OnUpdate()
{
    // Not at the refusal itself: that runs inside the spawn routine, which ending the game stops.
    if (m_CurrentMatch != nullptr && !m_CurrentMatch->Refusal().empty()) {
        // The text is copied before EndGame destroys the match that holds it. With the match gone,
        // the test above fails on the next update, so a refusal is handled once.
        m_StartProblem = fmt::format("The game cannot start: {}", m_CurrentMatch->Refusal());
        EndGame();
    }
}

// Turns the match's own notification into the global event. By now CurrentMatch is set and its
// character list is filled, which listeners such as DefaultMode depend on.
void GameManager::OnMatchStarted()
{
    m_CurrentMatch->OnStarted().RemoveListener(Callback<void()>::Bind<&GameManager::OnMatchStarted>(this));
    EventHandler::Execute(Events::OnMatchStarted);
    if (MonetizationManager* adverts = MonetizationManager::Instance()) {
        adverts->ShowInterstitial();
    }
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

// Also works when no match exists: map, network and skins are still reset, and EndMatch returns
// without raising its event.
void GameManager::EndGame()
{
    // Has to come first: the spawn routine runs on this object and calls back into the match,
    // which EndMatch is about to destroy.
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
    // Raised last, so a listener that asks for CurrentMatch gets null.
    EventHandler::Execute(Events::OnMatchEnded);
}

} // namespace chase
