#pragma once

#include "engine/core/Callback.h"

#include <cstdint>

namespace chase {

// One delayed call of the Scheduler: a parameterless action due at a game time. A value type:
// copies name the same event (they compare equal), and a copy kept by a caller stays safe to
// use after the event has run or been cancelled (cancelling it then logs an error). A
// default-made event is none, what Schedule returns when it stores nothing.
class ScheduledEvent {
public:
    using ActionType = engine::Callback<void()>;

    ScheduledEvent() = default;
    // An event due at the current game time plus `delay` (s). Only Scheduler::Schedule puts
    // events into the pending list.
    ScheduledEvent(float delay, const ActionType& action);

    // Game time (s) at which the action is due: game time at scheduling plus Delay.
    float EndTime() const { return m_EndTime; }
    // The delay asked for (s).
    float Delay() const { return m_Delay; }
    // What to run.
    const ActionType& Action() const { return m_Action; }

    bool IsNone() const { return m_Id == 0; }
    explicit operator bool() const { return !IsNone(); }
    bool operator==(const ScheduledEvent& other) const { return m_Id == other.m_Id; }

    // Runs the action if it is set, then removes the event from the pending list.
    void Invoke() const;

private:
    friend class Scheduler;

    // Unique for the process, increasing in the order events are made; 0 for none.
    std::uint64_t m_Id = 0;
    float m_EndTime = 0.0f;
    float m_Delay = 0.0f;
    ActionType m_Action;
};

} // namespace chase
