#pragma once

#include "src/core/ScheduledEvent.h"

#include "engine/core/Callback.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace chase {

// Runs parameterless actions once, after a delay in seconds of game time. All state is static;
// the component only carries the per-frame pass, and is made on first use on a scene object
// named "[CoreKit] Scheduler" that survives scene loads. The pending list outlives that object
// and is emptied by the start-up hook once per application start.
//
// The pass runs in the scheduler's per-frame update. It examines the events pending when it
// begins, in scheduling order, and invokes each one still pending whose end time has been
// reached, so events due in the same frame run in scheduling order in that frame's pass. Events
// scheduled by an action wait for the next pass; events cancelled by an action are not invoked.
// The pass allocates nothing. Main thread only.
class Scheduler final : public engine::Component {
public:
    static constexpr std::string_view ObjectName = "[CoreKit] Scheduler";

    // The live scheduler, made on first use; null only without a running engine.
    static Scheduler* Instance();

    // Runs `action` once `delay` seconds of game time from now and returns the event (keep it to
    // cancel it, forget it once it has run). An empty action stores nothing and returns none; a
    // delay of exactly 0 runs the action at once and returns none; a negative delay runs it at
    // the next pass.
    static ScheduledEvent Schedule(float delay, const ScheduledEvent::ActionType& action);
    // Schedules with the smallest positive delay: normally the action runs at the next pass,
    // which is still this frame's when the scheduler has not run its pass yet.
    static void SkipFrame(const ScheduledEvent::ActionType& action);
    // Removes the event unless it is none.
    static void Cancel(const ScheduledEvent& scheduledEvent);
    // For a handle kept by its owner: removes the event if it is still pending (it may have run,
    // or been dropped by Clear), quietly otherwise, and makes the handle none.
    static void CancelIfPending(ScheduledEvent& scheduledEvent);
    // Removes a pending event; for one that is not pending (it already ran or was removed) an
    // error naming its action is logged and nothing changes.
    static void Remove(const ScheduledEvent& scheduledEvent);
    // Drops every pending event and destroys the scheduler's scene object.
    static void Clear();
    // Drops every pending event and forgets the instance without destroying anything (the
    // start-up hook).
    static void DomainReset();

    // Pending events in scheduling order.
    static const std::vector<ScheduledEvent>& ScheduledEvents();
    static std::int32_t ScheduledEventsCount();

protected:
    void OnUpdate() override;

private:
    static void RunPass();
};

} // namespace chase
