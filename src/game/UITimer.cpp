/*
 * Counts in one-second ticks with a routine that runs on a host component. StartTimer creates the
 * routine and keeps it in m_TimerCounter, through which StopTimer and ResumeTimer reach it.
 * m_IsEnabled is the shared switch: the routine checks it on entry and after each tick's listeners
 * have run, and ends when it is off.
 */
#include "src/game/UITimer.h"

#include "engine/assets/FieldList.h"
#include "engine/ui/UIText.h"

#include <fmt/format.h>

namespace chase {

void UITimer::Describe(engine::FieldList<UITimer>& fields)
{
    fields.Add("value", &UITimer::value);
    fields.Add("changeStep", &UITimer::changeStep);
    fields.Add("endValue", &UITimer::endValue);
}

void UITimer::OnCreate() { m_TimerText = GetSceneObject().GetComponentInChildren<engine::UIText>(true); }

void UITimer::OnStart()
{
    if (m_RoutineHost.Get() == nullptr) {
        m_RoutineHost = this;
    }
}

engine::Component& UITimer::Host()
{
    if (m_RoutineHost.Get() == nullptr) {
        m_RoutineHost = this;
    }
    return *m_RoutineHost.Get();
}

void UITimer::SetValue(int newValue)
{
    value = newValue;
    if (engine::UIText* text = m_TimerText.Get()) {
        text->SetText(FormatValue());
    }
}

void UITimer::StartTimer(int v)
{
    // Stopped while m_TimerCounter still holds the old routine; once that is overwritten below,
    // the old one could no longer be stopped here and both would tick.
    if (m_IsEnabled) {
        StopTimer();
    }
    engine::Component& host = Host();
    // Must be on before the routine runs, which returns at once otherwise.
    m_IsEnabled = true;
    SetValue(v);
    m_TimerCounter = TimerRoutine();
    host.StartRoutine(m_TimerCounter);
}

void UITimer::StopTimer()
{
    m_IsEnabled = false;
    if (engine::Component* host = m_RoutineHost.Get()) {
        host->StopRoutine(m_TimerCounter);
    }
}

void UITimer::PauseTimer() { StopTimer(); }

void UITimer::ResumeTimer()
{
    m_IsEnabled = true;
    Host().StartRoutine(m_TimerCounter);
}

void UITimer::OnTimerEnded()
{
    StopTimer();
    m_OnEnd.Invoke();
}

std::string UITimer::FormatValue() const
{
    // C++ division truncates toward zero, as the display wants for negative values too.
    const int withinHour = value % 3600;
    return fmt::format("{:02}:{:02}", withinHour / 60, withinHour % 60);
}

engine::Routine UITimer::TimerRoutine()
{
    if (!m_IsEnabled) {
        co_return;
    }
    co_await engine::WaitSeconds{1.0f};
    while (true) {
        SetValue(value + changeStep);
        m_OnValueChanged.Invoke(value);
        // With step -1, a count from 3 ends on reaching 0; with step 2, a count from 1 goes 3, 5
        // and passes an end value of 4 without ending.
        if (value == endValue) {
            OnTimerEnded();
        }
        if (!m_IsEnabled) {
            co_return;
        }
        co_await engine::WaitSeconds{1.0f};
    }
}

} // namespace chase
