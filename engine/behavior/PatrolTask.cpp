/*
 * Drives the owner from waypoint to waypoint as a small state machine kept in m_Index, m_Heading
 * and m_PauseEnd. OnStart picks the first waypoint and passes it to Head, which stores the index,
 * clears the pause and requests a path. OnUpdate then waits for arrival, waits out the pause and
 * calls Head again with the next choice. Waypoint handles are looked up afresh in each tick, so
 * their objects may vanish while the task runs; index -1 stands for no waypoint.
 */
#include "engine/behavior/PatrolTask.h"

#include "engine/behavior/FieldBinder.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <limits>

namespace engine {

namespace {

// Frame deltas add up in double precision a hair below exact sums; a pause must not cost a frame.
constexpr double TimeTolerance = 1e-6;

// Null both for an index outside the list, which covers -1 and a list that has shrunk, and for an
// entry whose object is gone.
const SceneObject* At(const SceneObjectList& waypoints, int index)
{
    return index >= 0 && index < static_cast<int>(waypoints.size()) ? waypoints[index].Get() : nullptr;
}

// Live waypoints other than `except` (-1: none excepted).
int CountLive(const SceneObjectList& waypoints, int except)
{
    int count = 0;
    for (int i = 0; i < static_cast<int>(waypoints.size()); ++i) {
        count += i != except && waypoints[i].Get() != nullptr ? 1 : 0;
    }
    return count;
}

// The index of the n-th (from 0) live waypoint other than `except`.
int NthLive(const SceneObjectList& waypoints, int n, int except)
{
    for (int i = 0; i < static_cast<int>(waypoints.size()); ++i) {
        // n drops only at entries that count, because the tests before it short-circuit. With
        // entries 0, 2 and 3 live, except = 2 and n = 1, entry 0 lowers n to 0 and entry 3 is
        // returned.
        if (i != except && waypoints[i].Get() != nullptr && n-- == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

void PatrolTask::BindFields(FieldBinder& fields)
{
    NavMeshMovement::BindFields(fields);
    fields.Bind("m_Waypoints", m_Waypoints);
    fields.Bind("m_RandomPatrol", m_RandomPatrol);
    fields.Bind("m_WaypointPauseDuration", m_WaypointPauseDuration);
}

void PatrolTask::ResetDefaults()
{
    NavMeshMovement::ResetDefaults();
    m_Waypoints = SharedSceneObjectList();
    m_RandomPatrol = false;
    m_WaypointPauseDuration = 0.0f;
}

int PatrolTask::FirstWaypoint(const SceneObjectList& waypoints) const
{
    if (m_RandomPatrol.Get()) {
        const int live = CountLive(waypoints, -1);
        return live > 0 ? NthLive(waypoints, Random::Range(0, live), -1) : -1;
    }
    const Vector3 position = Owner()->GetTransform().Position();
    int nearest = -1;
    float best = std::numeric_limits<float>::infinity();
    for (int i = 0; i < static_cast<int>(waypoints.size()); ++i) {
        if (const SceneObject* waypoint = waypoints[i].Get()) {
            // Squared distances sort like the distances themselves, so no square root is needed.
            // The strict comparison below keeps the lower index on a tie.
            const float distance = (waypoint->GetTransform().Position() - position).SqrMagnitude();
            if (distance < best) {
                best = distance;
                nearest = i;
            }
        }
    }
    return nearest;
}

int PatrolTask::NextWaypoint(const SceneObjectList& waypoints) const
{
    if (m_Index < 0) {
        return FirstWaypoint(waypoints);
    }
    if (m_RandomPatrol.Get()) {
        // Leaving out m_Index avoids visiting the same waypoint twice in a row. When no other is
        // live, FirstWaypoint draws from the full list, so a lone waypoint is chosen again.
        const int others = CountLive(waypoints, m_Index);
        return others > 0 ? NthLive(waypoints, Random::Range(0, others), m_Index) : FirstWaypoint(waypoints);
    }
    const int count = static_cast<int>(waypoints.size());
    // The last step comes back to m_Index itself: with 3 entries and m_Index 2, the order is 0, 1,
    // 2. A lone live waypoint is therefore found again instead of giving -1.
    for (int step = 1; step <= count; ++step) {
        const int index = (m_Index + step) % count;
        if (waypoints[index].Get() != nullptr) {
            return index;
        }
    }
    return -1;
}

bool PatrolTask::Head(const SceneObjectList& waypoints, int index)
{
    // Stored even when no path is found, so that the next NextWaypoint call moves on from this
    // entry rather than trying it again.
    m_Index = index;
    m_PauseEnd = -1.0;
    const SceneObject* waypoint = At(waypoints, index);
    return waypoint != nullptr && SetDestination(waypoint->GetTransform().Position());
}

void PatrolTask::OnStart()
{
    NavMeshMovement::OnStart();
    const SceneObjectList& waypoints = m_Waypoints.Get();
    m_Index = -1;
    m_Heading = Head(waypoints, FirstWaypoint(waypoints));
}

TaskStatus PatrolTask::OnUpdate()
{
    const SceneObjectList& waypoints = m_Waypoints.Get();
    if (CountLive(waypoints, -1) == 0) {
        return TaskStatus::Failure;
    }
    // A waypoint that went away or could not be walked to: on to the next one, one per tick.
    if (!m_Heading || At(waypoints, m_Index) == nullptr) {
        m_Heading = Head(waypoints, NextWaypoint(waypoints));
        return TaskStatus::Running;
    }
    if (!HasArrived()) {
        return TaskStatus::Running;
    }
    const double now = Time::GameTimeExact();
    // The end time is fixed in the first tick after arrival, so later changes to the duration
    // don't affect a pause under way. A duration of 0 makes it equal to now, and the next leg
    // starts in this same tick.
    if (m_PauseEnd < 0.0) {
        m_PauseEnd = now + static_cast<double>(m_WaypointPauseDuration.Get());
    }
    if (now + TimeTolerance >= m_PauseEnd) {
        m_Heading = Head(waypoints, NextWaypoint(waypoints));
    }
    return TaskStatus::Running;
}

} // namespace engine

#include "engine/behavior/TaskRegistry.h"

namespace engine {

void RegisterMovementTasks() { TaskRegistry::Register<PatrolTask>("Patrol"); }

} // namespace engine
