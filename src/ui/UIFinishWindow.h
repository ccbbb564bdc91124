#pragma once

#include "src/game/GameFinish.h"

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UIButton.h"

namespace engine {
template <typename T>
class FieldList;
class UIButton;
} // namespace engine

namespace chase {

class DefaultMode;

// A HUD window that opens when the game finishes with its own outcome: the death, time-up and
// win windows derive from it. It is shown by activating its scene object and hidden by
// deactivating it; nothing else about it is visible state.
//
//     hidden, idle (no match) -> hidden, listening (OnMatchStarted) -> shown (OnGameFinished
//     with m_FinishType) -> hidden, listening (revive / extra time) ... -> hidden, idle
//     (OnMatchEnded, however the match ended)
//
// Every button asks the advert manager, when there is one, for an interstitial; what it grants
// is granted at once, whatever becomes of the advert.
class UIFinishWindow : public engine::Component {
public:
    static void Describe(engine::FieldList<UIFinishWindow>& fields);

    void Show();
    void Hide();
    bool IsShown() const;
    GameFinish FinishType() const { return m_FinishType; }
    engine::UIButton* CloseButton() const { return m_CloseButton.Get(); }

    void OnGameFinished(GameFinish finishType);
    virtual void OnMatchStarted();
    virtual void OnMatchEnded();
    // The close button: hides the window and asks for an interstitial; subclasses then end the
    // match.
    virtual void OnClickClose();

protected:
    void OnCreate() override;
    void OnDestroy() override;

    static void RequestInterstitial();

    // The running match's mode, when it is the game's DefaultMode.
    engine::WeakHandle<DefaultMode> m_DefaultMode;

private:
    GameFinish m_FinishType = GameFinish::TimeUp;
    engine::WeakHandle<engine::UIButton> m_CloseButton;
};

// The local survivor was caught: revive, or close (the game is lost).
class UIDeathWindow : public UIFinishWindow {
public:
    static void Describe(engine::FieldList<UIDeathWindow>& fields);

    engine::UIButton* ReviveButton() const { return m_ReviveButton.Get(); }
    void OnClickClose() override;
    void Revive();
    void OnReviveSuccess();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::WeakHandle<engine::UIButton> m_ReviveButton;
};

// The local hunter ran out of time: extra time, or close (the game is lost).
class UITimeUpWindow : public UIFinishWindow {
public:
    static void Describe(engine::FieldList<UITimeUpWindow>& fields);

    engine::UIButton* AddTimeButton() const { return m_AddTimeButton.Get(); }
    void OnClickClose() override;
    void AddTime();
    void OnAddTimeSuccess();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::WeakHandle<engine::UIButton> m_AddTimeButton;
};

// The local player won: close (the game is won).
class UIWinWindow : public UIFinishWindow {
public:
    static void Describe(engine::FieldList<UIWinWindow>& fields);

    void OnClickClose() override;
};

} // namespace chase
