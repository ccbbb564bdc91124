#pragma once

#include "src/game/BaseMode.h"
#include "src/game/GameFinish.h"

#include "engine/math/Vector3.h"

#include <memory>

namespace engine {
class AudioSource;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

class AudioClipSet;
class UITimer;

// The game's one mode: enemies are held back for the activation delay, then a game runs for
// m_GameTime seconds. A local survivor wins by lasting, a local enemy by catching every
// survivor; a revive or extra time resumes a finished game with at least m_ReviveTime left.
//
//     counting down the delay (OnGameStart listens) -> playing (OnTimerFinished listens)
//         -> finished (timer paused, match paused) -> playing again after RevivePlayer
class DefaultMode : public BaseMode {
public:
    static void Describe(engine::FieldList<DefaultMode>& fields);

    void Initialize(std::shared_ptr<BaseModeData> data) override;
    // Without its timer the mode can never end a match.
    bool IsPlayable() const override { return BaseMode::IsPlayable() && m_Timer != nullptr; }
    // The death window's revive and the time-up window's extra time.
    void RevivePlayer();

    void OnGameStart();
    void OnTimerFinished();
    void OnMatchStarted();
    void OnCharacterDeath(engine::Vector3 position, engine::Vector3 force);
    void OnTimeUp();
    void OnDeath();
    void OnGameEnd(GameFinish type);

    UITimer* Timer() const { return m_Timer; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void PlaySounds(const std::shared_ptr<AudioClipSet>& sounds);

    UITimer* m_Timer = nullptr;
    int m_GameTime = 60;
    int m_ReviveTime = 30;
    std::shared_ptr<AudioClipSet> m_WinSounds;
    std::shared_ptr<AudioClipSet> m_LoseSounds;
    engine::AudioSource* m_AudioSource = nullptr;
};

} // namespace chase
