/*
 * Plays a set number of matches with nobody at the controls and gathers a JSON summary, with an
 * optional trace of one JSON object per line. Event handlers record what happened, and the end of
 * a game or match stores the next step in m_Pending, which the next OnUpdate carries out: a game
 * goes from StartGame through any Revive steps to Close, and then to another StartGame or to Quit.
 * Spawned characters and deaths are collected per game, and FinishMatch folds the deaths into
 * m_Matches. Fail ends the run early from any step.
 */
#include "app/chase/HeadlessDirector.h"

#include "app/chase/Autopilot.h"
#include "src/ai/FindTarget.h"
#include "src/camera/CameraController.h"
#include "src/camera/ViewType.h"
#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/characters/PlayerCharacter.h"
#include "src/core/EventHandler.h"
#include "src/game/DefaultMode.h"
#include "src/game/Events.h"
#include "src/game/GameComponents.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "src/network/NetworkActor.h"
#include "src/network/NetworkManager.h"
#include "src/monetization/MonetizationInitializer.h"
#include "src/monetization/MonetizationManager.h"
#include "src/ui/UIFinishWindow.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "engine/services/StandInMediation.h"
#include "engine/ui/UIButton.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace chase {

namespace {

using engine::Callback;

nlohmann::json ToJson(const engine::Vector3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

// Rounded to the tenth of a millimetre: samples compare across builds whose last float bits differ.
double Rounded(float value) { return std::round(static_cast<double>(value) * 10000.0) / 10000.0; }
// A coordinate of 1.23456 is scaled to 12345.6, rounded to 12346 and written as 1.2346. The
// samples use this form, while spawn and death lines write the unrounded values through ToJson.
nlohmann::json ToRoundedJson(const engine::Vector3& v)
{
    return nlohmann::json::array({Rounded(v.x), Rounded(v.y), Rounded(v.z)});
}

bool SurvivesSceneLoads(const engine::Transform* root) { return root->GetSceneObject().SurvivesSceneLoads(); }

// Seconds rounded to the millisecond, so that summaries read 63.0 rather than 62.99999.
double Seconds(double value) { return std::round(value * 1000.0) / 1000.0; }

} // namespace

bool HeadlessDirector::Configure(const Settings& settings)
{
    m_Settings = settings;
    // The check keeps a second call from adding another Autopilot to the same object.
    if (settings.Autopilot && GetComponent<Autopilot>() == nullptr) {
        GetSceneObject().AddComponent<Autopilot>();
    }
    if (!settings.TracePath.empty()) {
        // Opening for writing empties a trace left by an earlier run at the same path. On failure
        // the caller gets false and m_Trace stays null, which the writing and closing code checks
        // for.
        m_Trace = std::fopen(settings.TracePath.c_str(), "w");
        if (m_Trace == nullptr) {
            engine::Log::Error("Headless: cannot write the trace file '{}': {}", settings.TracePath,
                               std::strerror(errno));
            return false;
        }
    }
    return true;
}

void HeadlessDirector::Fail(std::string_view reason)
{
    // Dropped even when the run has already failed, so a step queued since then is not played.
    // Only the first reason is logged, and the quit is requested once.
    m_Pending = Pending::None;
    if (m_Failed) {
        return;
    }
    engine::Log::Error("Headless: {}; nothing more is played", reason);
    m_Failed = true;
    engine::Runtime::Current()->RequestQuit();
}

void HeadlessDirector::OnCreate()
{
    // Every listener added here is removed in OnDestroy with the same binding. The listener for
    // spawned characters is missing from this list because it belongs to the network manager's
    // instance and is added in OnMatchWillStart.
    EventHandler::Subscribe(Events::OnMatchWillStart, Callback<void()>::Bind<&HeadlessDirector::OnMatchWillStart>(this));
    EventHandler::Subscribe(Events::OnMatchStarted, Callback<void()>::Bind<&HeadlessDirector::OnMatchStarted>(this));
    EventHandler::Subscribe(Events::OnMatchPaused, Callback<void(bool)>::Bind<&HeadlessDirector::OnMatchPaused>(this));
    EventHandler::Subscribe(Events::OnGameFinished,
                            Callback<void(GameFinish)>::Bind<&HeadlessDirector::OnGameFinished>(this));
    EventHandler::Subscribe(Events::OnMatchEnded, Callback<void()>::Bind<&HeadlessDirector::OnMatchEnded>(this));
    Health::Died().AddListener(Health::DeathListener::Listener::Bind<&HeadlessDirector::OnCharacterDied>(this));
    FindTarget::TargetChanged().AddListener(
        FindTarget::TargetListener::Listener::Bind<&HeadlessDirector::OnTargetChanged>(this));
    engine::Services::AdActivity().AddListener(
        engine::Notification<std::string_view, std::string_view>::Listener::Bind<&HeadlessDirector::OnAdActivity>(this));
}

void HeadlessDirector::OnDestroy()
{
    EventHandler::Unsubscribe(Events::OnMatchWillStart,
                              Callback<void()>::Bind<&HeadlessDirector::OnMatchWillStart>(this));
    EventHandler::Unsubscribe(Events::OnMatchStarted, Callback<void()>::Bind<&HeadlessDirector::OnMatchStarted>(this));
    EventHandler::Unsubscribe(Events::OnMatchPaused,
                              Callback<void(bool)>::Bind<&HeadlessDirector::OnMatchPaused>(this));
    EventHandler::Unsubscribe(Events::OnGameFinished,
                              Callback<void(GameFinish)>::Bind<&HeadlessDirector::OnGameFinished>(this));
    EventHandler::Unsubscribe(Events::OnMatchEnded, Callback<void()>::Bind<&HeadlessDirector::OnMatchEnded>(this));
    Health::Died().RemoveListener(Health::DeathListener::Listener::Bind<&HeadlessDirector::OnCharacterDied>(this));
    FindTarget::TargetChanged().RemoveListener(
        FindTarget::TargetListener::Listener::Bind<&HeadlessDirector::OnTargetChanged>(this));
    engine::Services::AdActivity().RemoveListener(
        engine::Notification<std::string_view, std::string_view>::Listener::Bind<&HeadlessDirector::OnAdActivity>(this));
    // The network manager may already be gone at teardown, and its listener list with it, so a
    // null instance is simply skipped.
    if (NetworkManager* network = NetworkManager::Instance()) {
        network->CharacterSpawned.RemoveListener(
            Callback<void(int, const NetworkActor&, BaseCharacter*)>::Bind<&HeadlessDirector::OnCharacterSpawned>(this));
    }
    if (m_Trace != nullptr) {
        std::fclose(m_Trace);
        m_Trace = nullptr;
    }
}

void HeadlessDirector::OnUpdate()
{
    // Runs before the pending step and on every frame, including those where the step is put off
    // to wait for adverts, so an open popup is answered during the wait too.
    AnswerConsentPopup();
    // Decisions are carried out in the frame after the news, as a player's press would be.
    const Pending pending = m_Pending;
    // Cleared before the step runs rather than after it: a button press or a game start may raise
    // events at once, and the step their handlers store would otherwise be wiped.
    m_Pending = Pending::None;
    GameManager* manager = GameManager::Instance();
    switch (pending) {
    case Pending::None:
        break;
    case Pending::StartGame:
        // Before the first game the advert layer has to be up; between games, the last game's
        // adverts have to be gone, as they are before the player presses play again.
        if (WaitForAdverts(/*starting=*/m_MatchesStarted == 0)) {
            m_Pending = Pending::StartGame;
            return;
        }
        // Must come before m_BeforeGame is measured again below, because the previous match's
        // leftovers are the difference from that match's own starting footprint.
        RecordLeftBehind();
        if (manager == nullptr) {
            Fail("the scene has no game manager");
            return;
        }
        // The per-game state is reset before StartGame is called, since the events and spawns it
        // may raise straight away write into these same fields. Resetting afterwards would lose
        // the first characters or turn m_MatchStarted back to false.
        ++m_MatchesStarted;
        m_RevivesLeft = m_Settings.Revives;
        m_LastFinish.reset();
        m_Deaths.clear();
        m_Deaths.reserve(ExpectedDeaths);
        m_SurvivorBots.clear();
        m_SurvivorBots.reserve(ExpectedDeaths);
        m_Actors.clear();
        m_MatchStarted = false;
        m_GameStartTime = engine::Time::GameTimeExact();
        m_BeforeGame = Measure();
        manager->StartGame(m_Settings.PlayAsEnemy);
        // The result is read from the manager: without a current match there would be no match end
        // to queue the next step, and the run would hang.
        if (manager->CurrentMatch() == nullptr) {
            Fail("the game did not start");
        }
        break;
    case Pending::Revive:
        PressWindowButton(/*revive=*/true);
        break;
    case Pending::Close:
        PressWindowButton(/*revive=*/false);
        break;
    case Pending::Quit:
        if (WaitForAdverts(/*starting=*/false)) {
            m_Pending = Pending::Quit;
            return;
        }
        RecordLeftBehind();
        // Set only on this path. Fail also requests the quit but leaves the flag alone, which
        // tells a completed run from one that was given up.
        m_Finished = true;
        engine::Runtime::Current()->RequestQuit();
        break;
    }
}

HeadlessDirector::Footprint HeadlessDirector::Measure()
{
    const engine::World& world = engine::World::Current();
    // Only roots that survive scene loads are subtracted. Other lasting objects stay in the count,
    // but they cancel out when two footprints are compared.
    const auto lifelong = std::count_if(world.Roots().begin(), world.Roots().end(), SurvivesSceneLoads);
    // The counts are signed because the later comparison can go below zero, when fewer objects or
    // subscriptions exist after the game than before it.
    return {.Objects = static_cast<std::int64_t>(world.ObjectCount()) - lifelong,
            .Subscriptions = static_cast<std::int64_t>(EventHandler::SubscriptionCount())};
}

void HeadlessDirector::RecordLeftBehind()
{
    // The flag is raised by FinishMatch and lowered here, so each match is measured once, and
    // before the first game there is nothing to record. With 200 objects before the game and 203
    // now, the match gets 3 under "objects".
    if (!m_LeftBehindDue || m_Matches.empty()) {
        return;
    }
    m_LeftBehindDue = false;
    const Footprint now = Measure();
    m_Matches.back()["left"] = {{"objects", now.Objects - m_BeforeGame.Objects},
                                {"subscriptions", now.Subscriptions - m_BeforeGame.Subscriptions}};
}

bool HeadlessDirector::WaitForAdverts(bool starting)
{
    constexpr int MaximumWaitFrames = 120;
    const MonetizationManager* adverts = MonetizationManager::Instance();
    const bool busy = starting ? engine::Services::AdvertsEnabled() && MonetizationInitializer::Initialized() && adverts == nullptr
                               : (adverts != nullptr && adverts->InterstitialPending()) ||
                                     engine::Services::MediationStandIn().IsShowing();
    // The wait is bounded so that an advert that never goes away cannot stall the run. If it stays
    // busy, 120 calls in a row return true and the next returns false, with the counter back at
    // zero for the next wait.
    if (!busy || m_AdvertWaitFrames >= MaximumWaitFrames) {
        m_AdvertWaitFrames = 0;
        return false;
    }
    ++m_AdvertWaitFrames;
    return true;
}

void HeadlessDirector::AnswerConsentPopup()
{
    MonetizationManager* adverts = MonetizationManager::Instance();
    engine::SceneObject* popup = adverts != nullptr ? adverts->ConsentPopup() : nullptr;
    if (popup == nullptr || !popup->ActiveInHierarchy()) {
        return;
    }
    if (engine::UIButton* decline = adverts->DeclineButton()) {
        decline->Click();
    }
}

// The ad unit is left out: it is configuration of the advert services, as their keys are.
void HeadlessDirector::OnAdActivity(std::string_view what, std::string_view /*adUnitId*/)
{
    if (Tracing()) {
        Trace({{"event", "ad"}, {"action", what}});
    }
}

// Closing works on any finish window, while a revive depends on its kind: the death window has a
// revive button, and the time-up window offers added time instead. When no button is found, the
// same result is asked of the game directly.
void HeadlessDirector::PressWindowButton(bool revive)
{
    // The shown finish window is the only one active in the scene.
    UIFinishWindow* window = engine::World::Current().FindComponent<UIFinishWindow>();
    engine::UIButton* button = nullptr;
    if (window == nullptr) {
        engine::Log::Error("Headless: no finish window is shown after the game finished");
    } else if (!revive) {
        button = window->CloseButton();
    } else if (auto* death = dynamic_cast<UIDeathWindow*>(window)) {
        button = death->ReviveButton();
    } else if (auto* timeUp = dynamic_cast<UITimeUpWindow*>(window)) {
        button = timeUp->AddTimeButton();
    }
    if (button != nullptr) {
        button->Click();
        return;
    }
    if (window != nullptr) {
        engine::Log::Error("Headless: the finish window '{}' has no {} button", window->GetSceneObject().Name(),
                           revive ? "revive" : "close");
    }
    // Without the window's button the match still has to end, or the run would never finish.
    if (GameManager* manager = GameManager::Instance(); manager != nullptr && !revive) {
        manager->OnPlayerLose();
    } else if (manager != nullptr) {
        // TryGetMode fills this pointer, and it is used only when the call reports success.
        DefaultMode* mode = nullptr;
        if (manager->CurrentMatch() != nullptr && manager->CurrentMatch()->TryGetMode(mode)) {
            mode->RevivePlayer();
        }
    }
}

void HeadlessDirector::OnLateUpdate()
{
    // m_Actors is emptied when a game starts and not when it ends, so sampling begins with the
    // first recorded spawn and goes on until the next game is prepared.
    if (m_Trace != nullptr && !m_Actors.empty() && engine::Time::FrameCount() % SampleInterval == 0) {
        TraceSample();
    }
}

void HeadlessDirector::TraceSample()
{
    nlohmann::json characters = nlohmann::json::array();
    for (std::size_t i = 0; i < m_Actors.size(); ++i) {
        const BaseCharacter* character = m_Actors[i].Get();
        // A character that is gone is left out, but the others keep their own index, so samples
        // still match the spawn and death lines.
        if (character == nullptr) {
            continue;
        }
        characters.push_back({{"index", static_cast<int>(i)},
                              {"position", ToRoundedJson(character->GetTransform().Position())},
                              {"alive", character->Health == nullptr || character->Health->IsAlive()}});
    }
    // Stays a JSON null when there is no camera controller, so the key is present in every sample.
    nlohmann::json camera;
    const GameComponents* components = GameComponents::Existing();
    if (const CameraController* controller = components != nullptr ? components->GetCameraController() : nullptr) {
        const ViewType* view = controller->GetViewType();
        camera = {{"position", ToRoundedJson(controller->GetTransform().Position())},
                  {"forward", ToRoundedJson(controller->GetTransform().Forward())},
                  {"view", view != nullptr ? nlohmann::json(engine::TypeRegistry::DisplayName(typeid(*view)))
                                           : nlohmann::json()}};
    }
    Trace({{"event", "sample"}, {"characters", std::move(characters)}, {"camera", std::move(camera)}});
}

nlohmann::json HeadlessDirector::Trace(nlohmann::json line)
{
    // The frame and time are stamped here, so callers pass only what is special to their event.
    // The completed line is returned even when no file is open.
    line["frame"] = engine::Time::FrameCount();
    line["time"] = Seconds(engine::Time::GameTimeExact());
    if (m_Trace != nullptr) {
        const std::string text = line.dump();
        std::fprintf(m_Trace, "%s\n", text.c_str());
    }
    return line;
}

int HeadlessDirector::ActorIndex(const BaseCharacter* character) const
{
    // A null character is turned away before the search, because it would equal an empty slot and
    // be given a real index. The result is -1 when there is no match, which callers treat as
    // someone outside the watched game.
    for (std::size_t i = 0; character != nullptr && i < m_Actors.size(); ++i) {
        if (m_Actors[i].Get() == character) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void HeadlessDirector::OnMatchWillStart()
{
    if (NetworkManager* network = NetworkManager::Instance()) {
        const auto listener =
            Callback<void(int, const NetworkActor&, BaseCharacter*)>::Bind<&HeadlessDirector::OnCharacterSpawned>(this);
        // The same network manager can serve several games. Adding the listener twice would handle
        // each spawn twice and list every survivor bot double.
        if (!network->CharacterSpawned.HasListener(listener)) {
            network->CharacterSpawned.AddListener(listener);
        }
    }
    if (Tracing()) {
        Trace({{"event", "OnMatchWillStart"}});
    }
}

void HeadlessDirector::OnMatchStarted()
{
    m_MatchStarted = true;
    if (Tracing()) {
        Trace({{"event", "OnMatchStarted"}});
    }
}

void HeadlessDirector::OnMatchPaused(bool isPause)
{
    if (Tracing()) {
        Trace({{"event", "OnMatchPaused"}, {"isPause", isPause}});
    }
}

void HeadlessDirector::OnGameFinished(GameFinish type)
{
    if (Tracing()) {
        Trace({{"event", "OnGameFinished"}, {"type", std::string(GameFinishName(type))}});
    }
    // Overwritten by each finish, so after a revive the summary reports the last result and its
    // time.
    m_LastFinish = type;
    m_LastFinishTime = engine::Time::GameTimeExact();
    // With one revive allowed, the first loss uses it and the second closes the game. A win is
    // closed at once, whatever revives are left.
    if (type != GameFinish::Win && m_RevivesLeft > 0) {
        --m_RevivesLeft;
        m_Pending = Pending::Revive;
    } else {
        m_Pending = Pending::Close;
    }
}

void HeadlessDirector::OnMatchEnded()
{
    if (Tracing()) {
        Trace({{"event", "OnMatchEnded"}});
    }
    // An end without a start is a failed run, so it adds no entry to the summary and no further
    // game is queued.
    if (!m_MatchStarted) {
        Fail("the match ended before it started");
        return;
    }
    FinishMatch();
}

void HeadlessDirector::OnCharacterSpawned(int index, const NetworkActor& actor, BaseCharacter* character)
{
    if (index >= 0) {
        // Characters are stored at their own index, which need not arrive in order: index 3
        // arriving first grows the list to 4 and leaves slots 0 to 2 empty.
        if (m_Actors.size() <= static_cast<std::size_t>(index)) {
            m_Actors.resize(static_cast<std::size_t>(index) + 1);
        }
        m_Actors[static_cast<std::size_t>(index)] = character;
        if (actor.IsBot && !actor.IsEnemy) {
            m_SurvivorBots.push_back(index);
        }
    }
    if (!Tracing()) {
        return;
    }
    Trace({{"event", "spawn"},
           {"index", index},
           {"actor", actor.ActorId},
           {"bot", actor.IsBot},
           {"enemy", actor.IsEnemy},
           {"position", ToJson(character->GetTransform().Position())}});
}

void HeadlessDirector::OnCharacterDied(Health& victim, engine::Vector3 position, DeathCause cause,
                                       BaseCharacter* killer)
{
    const BaseCharacter* character = victim.GetComponent<BaseCharacter>();
    // Past the check below, character cannot be null, since ActorIndex answers -1 for null; the
    // fields read from it further down rely on that.
    const int victimIndex = ActorIndex(character);
    if (victimIndex < 0) {
        return; // not a character of the match being watched
    }
    const int killerIndex = ActorIndex(killer);
    const char* causeName = cause == DeathCause::Touch ? "touch" : cause == DeathCause::Attack ? "attack" : "other";
    // The summary counts from the game's start, as its finish_time does; the trace line keeps
    // the run's clock, with its frame.
    const Death death{.Victim = victimIndex,
                      .Killer = killerIndex,
                      .VictimEnemy = character->IsEnemy,
                      .Local = character == PlayerCharacter::Local(),
                      .Cause = causeName,
                      .Position = position,
                      .Frame = engine::Time::FrameCount(),
                      .Time = Seconds(engine::Time::GameTimeExact() - m_GameStartTime)};
    // Kept as plain data (room for it is made before the match) and written out with the summary:
    // a match without a trace formats nothing while it runs.
    m_Deaths.push_back(death);
    if (Tracing()) {
        Trace(DeathLine(death));
    }
}

// Shared by the trace and the summary so that both describe a death alike. A killer of -1, meaning
// none or one outside the match, is written as null. Time and frame are left to the caller, as the
// two use different clocks.
nlohmann::json HeadlessDirector::DeathLine(const Death& death)
{
    return {{"event", "death"},
            {"victim", death.Victim},
            {"victim_enemy", death.VictimEnemy},
            {"local", death.Local},
            {"cause", death.Cause},
            {"killer", death.Killer >= 0 ? nlohmann::json(death.Killer) : nlohmann::json()},
            {"position", ToJson(death.Position)}};
}

void HeadlessDirector::OnTargetChanged(BaseCharacter& bot, BaseCharacter* target)
{
    const int botIndex = ActorIndex(&bot);
    if (botIndex < 0 || !Tracing()) {
        return; // not a bot of the match being watched, or nobody reads the line
    }
    // A cleared target gives -1 and is written as null, so a reader can see when a bot lost its
    // target.
    const int targetIndex = ActorIndex(target);
    Trace({{"event", "target"},
           {"bot", botIndex},
           {"target", targetIndex >= 0 ? nlohmann::json(targetIndex) : nlohmann::json()}});
}

void HeadlessDirector::FinishMatch()
{
    nlohmann::json match;
    match["side"] = m_Settings.PlayAsEnemy ? "enemy" : "survivor";
    // Without a reported finish, both the outcome and its time are null.
    match["outcome"] = m_LastFinish ? nlohmann::json(std::string(GameFinishName(*m_LastFinish))) : nlohmann::json();
    match["finish_time"] = m_LastFinish ? nlohmann::json(Seconds(m_LastFinishTime - m_GameStartTime)) : nlohmann::json();
    nlohmann::json deaths = nlohmann::json::array();
    for (const Death& death : m_Deaths) {
        nlohmann::json line = DeathLine(death);
        line["frame"] = death.Frame;
        line["time"] = death.Time;
        deaths.push_back(std::move(line));
    }
    match["deaths"] = std::move(deaths);
    match["survivor_bots"] = m_SurvivorBots;
    m_Matches.push_back(std::move(match));
    m_LeftBehindDue = true;

    // The counter went up when the game started, so with two matches asked for, the first end
    // compares 1 with 2 and starts another, and the second compares 2 with 2 and quits.
    if (m_MatchesStarted < m_Settings.Matches) {
        m_Pending = Pending::StartGame;
    } else {
        m_Pending = Pending::Quit;
    }
}

// Holds only matches that have ended. The last one gets its "left" entry when the Quit step runs,
// so a summary read earlier lacks it.
nlohmann::json HeadlessDirector::Summary() const { return {{"matches", m_Matches}}; }

} // namespace chase
