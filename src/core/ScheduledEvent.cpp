/*
 * Stamps each delayed action with a fresh id and a due time, and runs it on request.
 */
#include "src/core/ScheduledEvent.h"

#include "src/core/Scheduler.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace chase {

namespace {
std::uint64_t g_NextId = 1;
}

// Without a running engine the clock counts as 0, so the end time equals the delay.
ScheduledEvent::ScheduledEvent(float delay, const ActionType& action)
    : m_Id(g_NextId++),
      m_EndTime((engine::Runtime::Current() != nullptr ? engine::Time::GameTime() : 0.0f) + delay),
      m_Delay(delay),
      m_Action(action)
{
}

void ScheduledEvent::Invoke() const
{
    if (m_Action.IsBound()) {
        m_Action();
    }
    // The event still counts as pending while its action runs.
    Scheduler::Remove(*this);
}

} // namespace chase
