/*
 * Opens the window that matches the way a game finished and turns its buttons into a revive, extra
 * time, a loss or a win. The base class takes the mode at match start, listens for the finish only
 * while a match runs, and handles hiding and adverts; the derived windows add what their own
 * buttons do and tell the mode or the game manager. The subscriptions do not depend on the window
 * being shown, so a hidden window can open itself.
 */
#include "src/ui/UIFinishWindow.h"

#include "src/core/EventHandler.h"
#include "src/game/DefaultMode.h"
#include "src/game/Events.h"
#include "src/game/GameManager.h"
#include "src/game/GameMatch.h"
#include "src/monetization/MonetizationManager.h"

#include "engine/assets/FieldList.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIRect.h"

namespace chase {

namespace {

using engine::Callback;

// Subscribing and unsubscribing have to name the same callback, so one helper builds it for both.
Callback<void()> MatchStartedListener(UIFinishWindow* window)
{
    return Callback<void()>::Bind<&UIFinishWindow::OnMatchStarted>(window);
}

Callback<void()> MatchEndedListener(UIFinishWindow* window)
{
    return Callback<void()>::Bind<&UIFinishWindow::OnMatchEnded>(window);
}

Callback<void(GameFinish)> GameFinishedListener(UIFinishWindow* window)
{
    return Callback<void(GameFinish)>::Bind<&UIFinishWindow::OnGameFinished>(window);
}

// Binds the base method, yet a click runs the derived OnClickClose through virtual dispatch, which
// is how closing turns into a loss or a win.
Callback<void()> CloseListener(UIFinishWindow* window)
{
    return Callback<void()>::Bind<&UIFinishWindow::OnClickClose>(window);
}

void AddClick(engine::UIButton* button, const Callback<void()>& listener)
{
    // A window may have no such button assigned: the handle then gives null and nothing is wired.
    if (button != nullptr) {
        button->OnClick.AddListener(listener);
    }
}

void RemoveClick(engine::UIButton* button, const Callback<void()>& listener)
{
    if (button != nullptr) {
        button->OnClick.RemoveListener(listener);
    }
}

} // namespace

void UIFinishWindow::Describe(engine::FieldList<UIFinishWindow>& fields)
{
    fields.Add("m_FinishType", &UIFinishWindow::m_FinishType);
    fields.Add("m_CloseButton", &UIFinishWindow::m_CloseButton);
}

void UIFinishWindow::OnCreate()
{
    EventHandler::Subscribe(Events::OnMatchStarted, MatchStartedListener(this));
    EventHandler::Subscribe(Events::OnMatchEnded, MatchEndedListener(this));
    // Laid out off-centre while editing, the window opens centred on its anchor.
    if (auto* rect = GetComponent<engine::UIRect>()) {
        rect->SetAnchoredPosition({0.0f, 0.0f});
    }
    AddClick(m_CloseButton.Get(), CloseListener(this));
    Hide();
}

void UIFinishWindow::OnDestroy()
{
    EventHandler::Unsubscribe(Events::OnMatchStarted, MatchStartedListener(this));
    EventHandler::Unsubscribe(Events::OnMatchEnded, MatchEndedListener(this));
    // Between OnMatchStarted and OnMatchEnded the window still listens for the finish.
    EventHandler::Unsubscribe(Events::OnGameFinished, GameFinishedListener(this));
    RemoveClick(m_CloseButton.Get(), CloseListener(this));
}

void UIFinishWindow::Show() { GetSceneObject().SetActive(true); }

void UIFinishWindow::Hide() { GetSceneObject().SetActive(false); }

bool UIFinishWindow::IsShown() const { return GetSceneObject().ActiveSelf(); }

void UIFinishWindow::OnMatchStarted()
{
    const GameManager* manager = GameManager::Instance();
    // Starting from null clears the mode of an earlier match when there is no manager or no
    // current match; the window can still open then, but its reward button grants nothing.
    DefaultMode* mode = nullptr;
    if (manager != nullptr && manager->CurrentMatch() != nullptr) {
        manager->CurrentMatch()->TryGetMode(mode);
    }
    m_DefaultMode = mode;
    EventHandler::Subscribe(Events::OnGameFinished, GameFinishedListener(this));
}

// A window still open when the match ends another way (the restart button) would stay over the
// menu with buttons for a game that is gone: it closes with the match.
void UIFinishWindow::OnMatchEnded()
{
    EventHandler::Unsubscribe(Events::OnGameFinished, GameFinishedListener(this));
    Hide();
}

void UIFinishWindow::OnGameFinished(GameFinish finishType)
{
    // Each window hears the finish, and its own type decides whether it opens: one set to TimeUp
    // ignores any other outcome.
    if (finishType == m_FinishType) {
        Show();
    }
}

void UIFinishWindow::OnClickClose()
{
    Hide();
    RequestInterstitial();
}

void UIFinishWindow::RequestInterstitial()
{
    if (MonetizationManager* adverts = MonetizationManager::Instance()) {
        adverts->ShowInterstitial();
    }
}

// --- The death window ---

void UIDeathWindow::Describe(engine::FieldList<UIDeathWindow>& fields)
{
    // The base fields have to be included here, or m_FinishType and m_CloseButton would not be
    // described for this window.
    fields.Inherit<UIFinishWindow>();
    fields.Add("m_ReviveButton", &UIDeathWindow::m_ReviveButton);
}

void UIDeathWindow::OnCreate()
{
    UIFinishWindow::OnCreate();
    AddClick(m_ReviveButton.Get(), Callback<void()>::Bind<&UIDeathWindow::Revive>(this));
}

void UIDeathWindow::OnDestroy()
{
    UIFinishWindow::OnDestroy();
    RemoveClick(m_ReviveButton.Get(), Callback<void()>::Bind<&UIDeathWindow::Revive>(this));
}

void UIDeathWindow::OnClickClose()
{
    // The window hides and the advert is requested before the manager hears of the loss, so
    // whatever the manager starts finds the window closed.
    UIFinishWindow::OnClickClose();
    if (GameManager* manager = GameManager::Instance()) {
        manager->OnPlayerLose();
    }
}

void UIDeathWindow::Revive()
{
    RequestInterstitial();
    OnReviveSuccess();
}

void UIDeathWindow::OnReviveSuccess()
{
    // The mode may have gone since the match started; the weak handle then gives null and the
    // window just closes.
    if (DefaultMode* mode = m_DefaultMode.Get()) {
        mode->RevivePlayer();
    }
    Hide();
}

// --- The time-up window ---

void UITimeUpWindow::Describe(engine::FieldList<UITimeUpWindow>& fields)
{
    fields.Inherit<UIFinishWindow>();
    fields.Add("m_AddTimeButton", &UITimeUpWindow::m_AddTimeButton);
}

void UITimeUpWindow::OnCreate()
{
    UIFinishWindow::OnCreate();
    AddClick(m_AddTimeButton.Get(), Callback<void()>::Bind<&UITimeUpWindow::AddTime>(this));
}

void UITimeUpWindow::OnDestroy()
{
    UIFinishWindow::OnDestroy();
    RemoveClick(m_AddTimeButton.Get(), Callback<void()>::Bind<&UITimeUpWindow::AddTime>(this));
}

void UITimeUpWindow::OnClickClose()
{
    // Closing gives up the extra time: the manager is told of a loss, and RevivePlayer is not
    // called.
    UIFinishWindow::OnClickClose();
    if (GameManager* manager = GameManager::Instance()) {
        manager->OnPlayerLose();
    }
}

void UITimeUpWindow::AddTime()
{
    RequestInterstitial();
    OnAddTimeSuccess();
}

// The extra time is the mode's revive applied to a living player: the timer stood at 0, so it
// restarts at the revive time.
void UITimeUpWindow::OnAddTimeSuccess()
{
    if (DefaultMode* mode = m_DefaultMode.Get()) {
        mode->RevivePlayer();
    }
    Hide();
}

// --- The win window ---

void UIWinWindow::Describe(engine::FieldList<UIWinWindow>& fields) { fields.Inherit<UIFinishWindow>(); }

// This window has no extra button, so the base OnCreate and OnDestroy do all its wiring; only the
// outcome of closing differs.
void UIWinWindow::OnClickClose()
{
    UIFinishWindow::OnClickClose();
    if (GameManager* manager = GameManager::Instance()) {
        manager->OnPlayerWin();
    }
}

} // namespace chase
