/*
 * Keeps delayed actions in one static list and runs the due ones once per frame. Schedule makes
 * sure a scheduler component exists, then stamps the action with an id and end time and appends
 * it. The component's OnUpdate walks the list through RunPass, and invoking an event calls back
 * into Remove, which takes it out. Actions may schedule or cancel while the pass is running, so
 * the pass finds its place again by id, which works only while the list stays sorted by id.
 */
#include "src/core/Scheduler.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <limits>
#include <string>

namespace chase {

namespace {

struct SchedulerState {
    // Sorted by event id, since events are appended as they are made.
    std::vector<ScheduledEvent> Events;
    // Equals Events.size() between calls; code that adds or removes events must change both.
    std::int32_t Count = 0;
    engine::WeakHandle<Scheduler> Instance;

    // Room for the handful of events the game keeps pending (held-back bots, ability timers).
    SchedulerState() { Events.reserve(32); }
};

// Built on the first call, so it is ready however early in start-up a caller needs it.
SchedulerState& State()
{
    static SchedulerState state;
    return state;
}

// A scheduler whose destruction has begun counts as gone even if the handle still yields it, so
// Instance makes a replacement.
bool IsLive(const Scheduler* scheduler)
{
    return scheduler != nullptr && !scheduler->IsDestroying() && !scheduler->GetSceneObject().IsDestroying();
}

void LogNotPending(const ScheduledEvent& scheduledEvent)
{
    std::string message =
        "[CoreKit.Scheduler] You are trying to remove a scheduled event, \n but there is no such scheduled event "
        "(already removed? forgot to make it null?).";
    message += "\n Invocation actions of the scheduled event:";
    const ScheduledEvent::ActionType& action = scheduledEvent.Action();
    if (action.IsBound()) {
        // A free function has no receiver, which reads as empty text.
        const std::string receiver = action.Receiver() != nullptr ? fmt::format("{}", action.Receiver()) : "";
        message += fmt::format("\n {} - {}", receiver, action.Name());
    } else {
        // An event that is none also ends here, since its action was never set.
        message += "\n no invocation actions.";
    }
    engine::Log::Error("{}", message);
}

} // namespace

Scheduler* Scheduler::Instance()
{
    SchedulerState& state = State();
    Scheduler* cached = state.Instance.Get();
    if (IsLive(cached) || engine::Runtime::Current() == nullptr) {
        return cached;
    }
    engine::SceneObject* object = engine::SceneObject::Create(std::string(ObjectName));
    Scheduler* scheduler = object->AddComponent<Scheduler>();
    state.Instance = scheduler;
    object->SetSurvivesSceneLoads(true);
    return scheduler;
}

ScheduledEvent Scheduler::Schedule(float delay, const ScheduledEvent::ActionType& action)
{
    // Asked for even before the action is checked; without the component no pass would ever run
    // the stored event.
    const Scheduler* instance = Instance();
    if (!action.IsBound() || instance == nullptr) {
        return {};
    }
    if (delay == 0.0f) {
        action();
        return {};
    }
    SchedulerState& state = State();
    const ScheduledEvent scheduledEvent(delay, action);
    state.Events.push_back(scheduledEvent);
    ++state.Count;
    return scheduledEvent;
}

void Scheduler::SkipFrame(const ScheduledEvent::ActionType& action)
{
    // Not being 0, this delay avoids the immediate call in Schedule, yet it vanishes when added to
    // an ordinary game time: 12.5 plus it is still 12.5, so the event is due at once.
    Schedule(std::numeric_limits<float>::denorm_min(), action);
}

void Scheduler::Cancel(const ScheduledEvent& scheduledEvent)
{
    if (!scheduledEvent.IsNone()) {
        Remove(scheduledEvent);
    }
}

void Scheduler::CancelIfPending(ScheduledEvent& scheduledEvent)
{
    SchedulerState& state = State();
    // Looked up first because Remove logs an error for an event that is no longer pending.
    if (!scheduledEvent.IsNone() && std::find(state.Events.begin(), state.Events.end(), scheduledEvent) != state.Events.end()) {
        Remove(scheduledEvent);
    }
    scheduledEvent = {};
}

void Scheduler::Remove(const ScheduledEvent& scheduledEvent)
{
    SchedulerState& state = State();
    const auto found = std::find(state.Events.begin(), state.Events.end(), scheduledEvent);
    if (scheduledEvent.IsNone() || found == state.Events.end()) {
        LogNotPending(scheduledEvent);
        return;
    }
    --state.Count;
    state.Events.erase(found);
}

void Scheduler::Clear()
{
    SchedulerState& state = State();
    state.Events.clear();
    if (Scheduler* instance = state.Instance.Get()) {
        engine::SceneObject::Destroy(&instance->GetSceneObject());
    }
    state.Instance.Reset();
    state.Count = 0;
}

void Scheduler::DomainReset()
{
    SchedulerState& state = State();
    state.Events.clear();
    state.Instance.Reset();
    state.Count = 0;
}

const std::vector<ScheduledEvent>& Scheduler::ScheduledEvents() { return State().Events; }

std::int32_t Scheduler::ScheduledEventsCount() { return State().Count; }

void Scheduler::OnUpdate()
{
    // Only the instance runs the pass: a stray second scheduler would run due events twice.
    if (State().Instance.Get() == this) {
        RunPass();
    }
}

void Scheduler::RunPass()
{
    std::vector<ScheduledEvent>& events = State().Events;
    if (events.empty()) {
        return;
    }
    // Events made from here on have larger ids and wait for the next pass.
    const std::uint64_t lastPending = events.back().m_Id;
    const float now = engine::Time::GameTime();
    std::size_t index = 0;
    while (index < events.size() && events[index].m_Id <= lastPending) {
        // The negated form makes an end time that is NaN count as not due; such an event stays
        // pending until removed.
        if (!(now >= events[index].m_EndTime)) {
            ++index;
            continue;
        }
        const ScheduledEvent due = events[index]; // the action may change the list
        due.Invoke();
        // Carry on with the first event made after this one that is still pending.
        const auto next = std::partition_point(events.begin(), events.end(),
                                               [&](const ScheduledEvent& pending) { return pending.m_Id <= due.m_Id; });
        // With ids 3, 5 and 8 pending, suppose 5 runs, cancels 3 and schedules 9. The list is then
        // 8, 9 and the index becomes 0, so 8 is neither skipped nor examined twice, and 9 lies
        // beyond the last pending id and ends the pass.
        index = static_cast<std::size_t>(next - events.begin());
    }
}

CHASE_STARTUP_HOOK(Scheduler::DomainReset);

} // namespace chase
