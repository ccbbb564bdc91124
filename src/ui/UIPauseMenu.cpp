/*
 * Holds and releases game time for the pause panel. Cancel, the buttons and focus changes act
 * through Pause and Resume, which keep m_Paused, the saved time scale and the panel in step.
 * m_MatchPaused follows the match-paused event and decides whether Cancel may pause and whether
 * the panel is shown. Mouse capture is worked out again from these flags in OnUpdate, so Resume
 * leaves recapturing to the next update.
 */
#include "src/ui/UIPauseMenu.h"

#include "src/core/EventHandler.h"
#include "src/game/Events.h"
#include "src/game/GameManager.h"

#include "engine/assets/FieldList.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace chase {

namespace {

using engine::Callback;

// One helper both adds and removes, so OnCreate and OnDestroy can pass the same bindings. A button
// that is unset or already gone is skipped.
void Listen(const engine::WeakHandle<engine::UIButton>& button, const Callback<void()>& listener, bool add)
{
    if (engine::UIButton* target = button.Get()) {
        if (add) {
            target->OnClick.AddListener(listener);
        } else {
            target->OnClick.RemoveListener(listener);
        }
    }
}

} // namespace

void UIPauseMenu::ShowPanel(bool show)
{
    // At shutdown the panel may go before this component does.
    engine::SceneObject* panel = m_Panel.Get();
    if (panel != nullptr && !panel->IsDestroying()) {
        panel->SetActive(show);
    }
}

void UIPauseMenu::Describe(engine::FieldList<UIPauseMenu>& fields)
{
    fields.Add("m_Panel", &UIPauseMenu::m_Panel);
    fields.Add("m_ResumeButton", &UIPauseMenu::m_ResumeButton);
    fields.Add("m_LeaveButton", &UIPauseMenu::m_LeaveButton);
    fields.Add("m_QuitButton", &UIPauseMenu::m_QuitButton);
}

void UIPauseMenu::OnCreate()
{
    Listen(m_ResumeButton, Callback<void()>::Bind<&UIPauseMenu::Resume>(this), true);
    Listen(m_LeaveButton, Callback<void()>::Bind<&UIPauseMenu::LeaveGame>(this), true);
    Listen(m_QuitButton, Callback<void()>::Bind<&UIPauseMenu::QuitApplication>(this), true);
    EventHandler::Subscribe(Events::OnMatchPaused, Callback<void(bool)>::Bind<&UIPauseMenu::OnMatchPaused>(this));
}

void UIPauseMenu::OnDestroy()
{
    Listen(m_ResumeButton, Callback<void()>::Bind<&UIPauseMenu::Resume>(this), false);
    Listen(m_LeaveButton, Callback<void()>::Bind<&UIPauseMenu::LeaveGame>(this), false);
    Listen(m_QuitButton, Callback<void()>::Bind<&UIPauseMenu::QuitApplication>(this), false);
    EventHandler::Unsubscribe(Events::OnMatchPaused, Callback<void(bool)>::Bind<&UIPauseMenu::OnMatchPaused>(this));
}

void UIPauseMenu::OnEnable()
{
    // m_Paused needs no reset here, because OnDisable has already resumed a pause that was
    // running.
    m_MatchPaused = false;
    ShowPanel(false);
}

// The match is over (the input panel goes): time runs again and the mouse is free for the menu.
void UIPauseMenu::OnDisable()
{
    if (m_Paused) {
        Resume();
    }
    if (m_CapturedMouse) {
        engine::Input::SetMouseCaptured(false);
        m_CapturedMouse = false;
    }
}

void UIPauseMenu::OnUpdate()
{
    // While a finish window is up the game is already held, and Escape belongs to that window.
    if (engine::Input::GetButtonDown("Cancel") && (m_Paused || !m_MatchPaused)) {
        // A pause taken over a finish window can still be ended with Cancel: m_Paused is true, so
        // m_MatchPaused is not asked.
        if (!m_Paused) {
            Pause();
        } else {
            Resume();
        }
    }
    UpdateMouseCapture();
}

void UIPauseMenu::OnFocusChanged(bool hasFocus)
{
    // A pause the player made is not marked as made by focus, so it survives leaving the window
    // and coming back.
    if (!hasFocus && !m_Paused) {
        Pause(/*byFocus=*/true);
    } else if (hasFocus && m_PausedByFocus) {
        Resume();
    }
}

void UIPauseMenu::OnMatchPaused(bool isPause) { m_MatchPaused = isPause; }

void UIPauseMenu::Pause(bool byFocus)
{
    // A second call must not save the scale again: it would store the 0 set by the first, and
    // Resume would then leave time stopped.
    if (m_Paused) {
        return;
    }
    m_Paused = true;
    m_PausedByFocus = byFocus;
    m_TimeScaleBeforePause = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0.0f);
    // Over a finish window the panel would cover its buttons: time stops, the window stays.
    ShowPanel(!m_MatchPaused);
    UpdateMouseCapture();
}

void UIPauseMenu::Resume()
{
    if (!m_Paused) {
        return;
    }
    m_Paused = false;
    m_PausedByFocus = false;
    engine::Time::SetTimeScale(m_TimeScaleBeforePause);
    ShowPanel(false);
}

void UIPauseMenu::LeaveGame()
{
    // Resuming first puts the time scale back before the loss is handled. Done afterwards, it
    // would overwrite any scale set meanwhile.
    Resume();
    GameManager* manager = GameManager::Instance();
    if (manager != nullptr && manager->CurrentMatch() != nullptr) {
        manager->OnPlayerLose();
    }
}

void UIPauseMenu::QuitApplication()
{
    if (engine::Runtime* runtime = engine::Runtime::Current()) {
        runtime->RequestQuit();
    }
}

void UIPauseMenu::UpdateMouseCapture()
{
    const bool wanted =
        !m_Paused && !m_MatchPaused && !engine::Input::TouchControlsWanted() && engine::Input::HasFocus();
    // Only a capture made here is let go: if the mouse is captured while wanted and
    // m_CapturedMouse are both false, the capture is someone else's and stays.
    if (wanted != engine::Input::MouseCaptured() && (wanted || m_CapturedMouse)) {
        engine::Input::SetMouseCaptured(wanted);
    }
    m_CapturedMouse = wanted;
}

} // namespace chase
