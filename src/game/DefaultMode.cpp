/*
 * Runs the rules of a match on one countdown timer that serves two phases. Which listener sits on
 * the timer's end decides the phase: first OnGameStart for the activation delay, then
 * OnTimerFinished for the game itself. Deaths arrive through listeners placed on every character
 * once the match has started. Time running out and decisive deaths both lead to OnGameEnd, which
 * freezes the timer and raises the pause and finish events; RevivePlayer undoes that freeze.
 */
#include "src/game/DefaultMode.h"

#include "src/characters/BaseCharacter.h"
#include "src/characters/Health.h"
#include "src/characters/PlayerCharacter.h"
#include "src/core/EventHandler.h"
#include "src/game/Events.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "src/game/UITimer.h"
#include "src/ui/AudioClipSet.h"
#include "src/ui/AudioManager.h"

#include "engine/assets/FieldList.h"
#include "engine/audio/AudioSource.h"

namespace chase {

namespace {

using engine::Callback;

// These helpers rebuild the same bound callback for adding and for removing, so removal relies on
// callbacks with the same target and method comparing equal.
Callback<void()> GameStartListener(DefaultMode* mode) { return Callback<void()>::Bind<&DefaultMode::OnGameStart>(mode); }

Callback<void()> TimerFinishedListener(DefaultMode* mode)
{
    return Callback<void()>::Bind<&DefaultMode::OnTimerFinished>(mode);
}

Callback<void(engine::Vector3, engine::Vector3)> DeathListener(DefaultMode* mode)
{
    return Callback<void(engine::Vector3, engine::Vector3)>::Bind<&DefaultMode::OnCharacterDeath>(mode);
}

} // namespace

void DefaultMode::Describe(engine::FieldList<DefaultMode>& fields)
{
    fields.Add("m_Timer", &DefaultMode::m_Timer);
    fields.Add("m_GameTime", &DefaultMode::m_GameTime);
    fields.Add("m_ReviveTime", &DefaultMode::m_ReviveTime);
    fields.Add("m_WinSounds", &DefaultMode::m_WinSounds);
    fields.Add("m_LoseSounds", &DefaultMode::m_LoseSounds);
    fields.Add("m_AudioSource", &DefaultMode::m_AudioSource);
}

void DefaultMode::OnCreate()
{
    EventHandler::Subscribe(Events::OnMatchStarted, Callback<void()>::Bind<&DefaultMode::OnMatchStarted>(this));
    // The match's sounds are first played from inside its step (a kill is a physics contact):
    // the audio manager and the clips are made ready now, so that the step creates and reads
    // nothing.
    static_cast<void>(AudioManager::Instance());
    for (const std::shared_ptr<AudioClipSet>& sounds : {m_WinSounds, m_LoseSounds}) {
        if (sounds != nullptr) {
            sounds->Preload();
        }
    }
}

// Characters can outlive the mode, so its death listeners are taken off them here; otherwise a
// later death would call into a destroyed object. With no current match there is no character list
// to walk, and the method stops after the unsubscribe.
void DefaultMode::OnDestroy()
{
    EventHandler::Unsubscribe(Events::OnMatchStarted, Callback<void()>::Bind<&DefaultMode::OnMatchStarted>(this));
    GameManager* manager = GameManager::Instance();
    if (manager == nullptr || manager->CurrentMatch() == nullptr) {
        return;
    }
    for (const engine::WeakHandle<BaseCharacter>& handle : manager->CurrentMatch()->Characters()) {
        if (BaseCharacter* character = handle.Get(); character != nullptr && character->Health != nullptr) {
            character->Health->OnDeathEvent().RemoveListener(DeathListener(this));
        }
    }
}

// Begins the first phase. With the default delay of 3 and game time of 60, OnGameStart runs after
// 3 seconds and OnTimerFinished 60 seconds later, unless the game ends or is revived in between.
void DefaultMode::Initialize(std::shared_ptr<BaseModeData> data)
{
    BaseMode::Initialize(std::move(data));
    if (m_Timer == nullptr) {
        engine::Log::Error("DefaultMode on '{}' has no timer (m_Timer)", GetSceneObject().Name());
        return;
    }
    m_Timer->StartTimer(GameManager::Instance()->EnemyActivationDelay());
    m_Timer->OnEnd().AddListener(GameStartListener(this));
}

void DefaultMode::OnGameStart()
{
    // The delay's listener has to go before the timer is reused: left in place, it would restart
    // the game each time the main countdown ended.
    m_Timer->OnEnd().RemoveListener(GameStartListener(this));
    m_Timer->StartTimer(m_GameTime);
    m_Timer->OnEnd().AddListener(TimerFinishedListener(this));
}

void DefaultMode::OnTimerFinished()
{
    m_Timer->OnEnd().RemoveListener(TimerFinishedListener(this));
    OnTimeUp();
}

// The same event is a win for a local survivor and a loss for a local enemy. Without a local
// player no outcome is raised.
void DefaultMode::OnTimeUp()
{
    const PlayerCharacter* local = PlayerCharacter::Local();
    if (local == nullptr) {
        return;
    }
    if (!local->IsEnemy) {
        OnGameEnd(GameFinish::Win);
        PlaySounds(m_WinSounds);
    } else {
        OnGameEnd(GameFinish::TimeUp);
        PlaySounds(m_LoseSounds);
    }
}

// Waits for the match's start because the character list is empty until all have spawned.
// Characters without health get no listener.
void DefaultMode::OnMatchStarted()
{
    GameMatch* match = GameManager::Instance()->CurrentMatch();
    for (const engine::WeakHandle<BaseCharacter>& handle : match->Characters()) {
        if (BaseCharacter* character = handle.Get(); character != nullptr && character->Health != nullptr) {
            character->Health->OnDeathEvent().AddListener(DeathListener(this));
        }
    }
}

// The event does not say who died, so the outcome is worked out afresh from the current state.
// This relies on IsAlive already being false for the victim when its death event is raised.
void DefaultMode::OnCharacterDeath(engine::Vector3 /*position*/, engine::Vector3 /*force*/)
{
    const PlayerCharacter* local = PlayerCharacter::Local();
    if (local == nullptr) {
        return;
    }
    if (local->Health != nullptr && !local->Health->IsAlive()) {
        OnDeath();
    }
    if (!local->IsEnemy) {
        return;
    }
    // Counts what is left instead of tallying kills: with three survivors, the second catch leaves
    // 1 and play goes on, the third leaves 0 and the local enemy wins. A survivor whose handle has
    // expired counts as gone.
    int livingSurvivors = 0;
    for (const engine::WeakHandle<BaseCharacter>& handle : GameManager::Instance()->CurrentMatch()->Characters()) {
        const BaseCharacter* character = handle.Get();
        if (character != nullptr && !character->IsEnemy && character->Health != nullptr &&
            character->Health->IsAlive()) {
            ++livingSurvivors;
        }
    }
    if (livingSurvivors == 0) {
        OnGameEnd(GameFinish::Win);
        PlaySounds(m_WinSounds);
    }
}

void DefaultMode::OnDeath()
{
    OnGameEnd(GameFinish::Death);
    PlaySounds(m_LoseSounds);
}

// The pause event goes out before the finish event, so the match is already inactive when the
// finish listeners react.
void DefaultMode::OnGameEnd(GameFinish type)
{
    m_Timer->PauseTimer();
    EventHandler::Execute(Events::OnMatchPaused, true);
    EventHandler::Execute(Events::OnGameFinished, type);
}

// Serves both kinds of ending: after a death the player is brought back to life, while after a
// time-up the player is normally alive and only the clock changes.
void DefaultMode::RevivePlayer()
{
    PlayerCharacter* local = PlayerCharacter::Local();
    if (local != nullptr && local->Health != nullptr && !local->Health->IsAlive()) {
        local->Health->Revive();
    }
    // Registered exactly once, whether the game ended by a death (still registered) or by the
    // timer (it had removed itself).
    m_Timer->OnEnd().RemoveListener(TimerFinishedListener(this));
    m_Timer->OnEnd().AddListener(TimerFinishedListener(this));
    // Tops the clock up to the revive time but never shortens it. With a revive time of 30, a
    // death at 12 seconds left restarts at 30, and one at 45 resumes at 45.
    if (m_Timer->Value() < m_ReviveTime) {
        m_Timer->StartTimer(m_ReviveTime);
    } else {
        m_Timer->ResumeTimer();
    }
    EventHandler::Execute(Events::OnMatchPaused, false);
}

void DefaultMode::PlaySounds(const std::shared_ptr<AudioClipSet>& sounds)
{
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayAudioClipSet(m_AudioSource, sounds.get());
    }
}

} // namespace chase
