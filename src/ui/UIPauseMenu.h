#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UIButton.h"

namespace engine {
template <typename T>
class FieldList;
class SceneObject;
} // namespace engine

namespace chase {

// Pauses a running game, on the input panel (so it lives exactly as long as a match is shown):
// "Cancel" (Escape, the gamepad's Back) shows the pause panel and stops game time; "Resume"
// continues, "Leave game" gives the game up as the restart button does, "Quit" closes the
// application. Losing the window focus (the app going to the background on a phone, a minimised
// window) pauses too, and the game resumes by itself when the focus comes back.
//
// While a game runs unpaused, with no finish window open and no touch controls, the mouse is
// captured for looking; pausing, a finish window and the touch controls free it for the UI.
class UIPauseMenu : public engine::Component {
public:
    static void Describe(engine::FieldList<UIPauseMenu>& fields);

    bool IsPaused() const { return m_Paused; }
    void Pause(bool byFocus = false);
    void Resume();
    void LeaveGame();
    void QuitApplication();
    void OnMatchPaused(bool isPause);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFocusChanged(bool hasFocus) override;

private:
    void ShowPanel(bool show);
    void UpdateMouseCapture();

    engine::WeakHandle<engine::SceneObject> m_Panel;
    engine::WeakHandle<engine::UIButton> m_ResumeButton;
    engine::WeakHandle<engine::UIButton> m_LeaveButton;
    engine::WeakHandle<engine::UIButton> m_QuitButton;
    bool m_Paused = false;
    bool m_PausedByFocus = false;
    // A finish window is open (the mode paused the match).
    bool m_MatchPaused = false;
    float m_TimeScaleBeforePause = 1.0f;
    bool m_CapturedMouse = false;
};

} // namespace chase
