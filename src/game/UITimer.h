#pragma once

#include "engine/core/Component.h"
#include "engine/core/Notification.h"
#include "engine/core/Routine.h"
#include "engine/ui/UIText.h"

#include <string>

namespace engine {
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

// A whole-second timer with a text display: every second of game time `value` moves by
// `changeStep`; when it equals `endValue` exactly the timer stops and OnEnd is invoked. The
// tick routine runs on RoutineHost (the timer itself unless set), so stopping that host's
// routines stops the timer too.
class UITimer : public engine::Component {
public:
    static void Describe(engine::FieldList<UITimer>& fields);

    // Invoked when the value reaches endValue; a listener may start the timer again.
    engine::Notification<>& OnEnd() { return m_OnEnd; }
    // Invoked after every tick with the new value.
    engine::Notification<int>& OnValueChanged() { return m_OnValueChanged; }

    engine::Component* RoutineHost() const { return m_RoutineHost.Get(); }
    void SetRoutineHost(engine::Component* host) { m_RoutineHost = host; }

    int Value() const { return value; }
    // Stores the value and shows it; does not invoke OnValueChanged.
    void SetValue(int newValue);
    bool IsEnabled() const { return m_IsEnabled; }
    const engine::Routine& TimerCounter() const { return m_TimerCounter; }
    engine::UIText* TimerText() const { return m_TimerText.Get(); }
    std::string FormattedValue() const { return FormatValue(); }

    // Starts counting from v, restarting if the timer runs.
    void StartTimer(int v);
    // Stopping and pausing are the same: the routine and the value are kept for ResumeTimer.
    void StopTimer();
    void PauseTimer();
    // Continues the kept routine at once: a tick that was waiting happens now.
    void ResumeTimer();

    // "mm:ss" of the value within the hour (3661 shows 01:01).
    virtual std::string FormatValue() const;

    // Configurable fields, by their declared names in templates.
    int value = 0;
    int changeStep = 1;
    int endValue = 0;

protected:
    void OnCreate() override;
    void OnStart() override;

    virtual void OnTimerEnded();

private:
    engine::Routine TimerRoutine();
    engine::Component& Host();

    engine::Notification<> m_OnEnd;
    engine::Notification<int> m_OnValueChanged;
    engine::WeakHandle<engine::Component> m_RoutineHost;
    bool m_IsEnabled = false;
    engine::Routine m_TimerCounter;
    engine::WeakHandle<engine::UIText> m_TimerText;
};

} // namespace chase
