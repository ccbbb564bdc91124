#pragma once

#include "engine/behavior/NavMeshMovement.h"
#include "engine/behavior/SharedVariable.h"

namespace engine {

// "Patrol": walks the owner from waypoint to waypoint of m_Waypoints for as long as it runs
// (it never succeeds). The first waypoint is the nearest one (or, with m_RandomPatrol, a random
// one); after each arrival and a pause of m_WaypointPauseDuration seconds it goes on to the next
// one in list order, wrapping round (or to a random other one). Waypoints whose objects are gone
// are skipped, and so is one the mesh cannot reach a path to. Fails when the list holds no live
// object.
class PatrolTask final : public NavMeshMovement {
public:
    void BindFields(FieldBinder& fields) override;
    void ResetDefaults() override;

    // The index in m_Waypoints of the waypoint being walked to; -1 before the first start.
    int CurrentWaypoint() const { return m_Index; }

protected:
    void OnStart() override;
    TaskStatus OnUpdate() override;

private:
    // The waypoint to start with: the nearest, or a random one.
    int FirstWaypoint(const SceneObjectList& waypoints) const;
    // The one after m_Index: next in order, or a random other one.
    int NextWaypoint(const SceneObjectList& waypoints) const;
    // Sets the destination to waypoint `index`; false when it cannot be walked to.
    bool Head(const SceneObjectList& waypoints, int index);

    SharedSceneObjectList m_Waypoints;
    SharedBool m_RandomPatrol{false};
    // Seconds spent at each waypoint before going on.
    SharedFloat m_WaypointPauseDuration{0.0f};

    int m_Index = -1;
    // A destination is set and not yet reached.
    bool m_Heading = false;
    // Game time (s) at which the pause at the reached waypoint is over; negative: not pausing.
    double m_PauseEnd = -1.0;
};

} // namespace engine

namespace engine {

// Registers the movement tasks the runtime provides to tree files: "Patrol". Safe to repeat.
void RegisterMovementTasks();

} // namespace engine
