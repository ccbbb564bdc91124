#pragma once

#include "engine/behavior/Action.h"
#include "engine/behavior/SharedVariable.h"
#include "engine/math/Vector3.h"

namespace engine {

class NavMeshAgent;

// The base of tasks that walk the tree's owner somewhere on the navigation mesh through its
// NavMeshAgent. A derived task asks for destinations (SetDestination) and reports Success once
// HasArrived; this base hands the agent its speeds when a run starts and stops it when the run
// ends. It only sets the agent's destination: whatever moves the owner (the agent itself, or a
// motor following the agent's desired velocity) is not its business.
//
//     OnAwake    the owner's agent (none: every request fails, HasArrived is true)
//     OnStart    speed and angular speed to the agent, the agent un-stopped, its rotation
//                updating remembered and replaced by m_UpdateRotation
//     OnEnd      with m_StopOnTaskEnd: the remembered rotation updating back, and the agent
//                stopped if it has a path; without: only the rotation updating back
//     OnTreeEnd  the same stop
//
// Derived tasks that override a hook call this base's first.
class NavMeshMovement : public Action {
public:
    // Fields by declared name: m_Speed, m_AngularSpeed, m_ArriveDistance, m_StopOnTaskEnd,
    // m_UpdateRotation.
    void BindFields(FieldBinder& fields) override;

    // The settings back to their defaults.
    virtual void ResetDefaults();

protected:
    void OnAwake() override;
    void OnStart() override;
    void OnEnd() override;
    void OnTreeEnd() override;

    // Un-stops the agent and asks it for a path to `target`; the agent's answer (false without
    // an agent, off the mesh, or with no surface near the target).
    bool SetDestination(const Vector3& target);
    // The path is planned and at most m_ArriveDistance of it is left.
    bool HasArrived() const;
    // Stops the agent if it has a path and gives back the remembered rotation updating.
    void Stop();

    NavMeshAgent* Agent() const { return m_NavMeshAgent; }

    // m/s.
    SharedFloat m_Speed{10.0f};
    // Degrees per second.
    SharedFloat m_AngularSpeed{120.0f};
    // Metres of path left at which the destination counts as reached.
    SharedFloat m_ArriveDistance{0.2f};
    SharedBool m_StopOnTaskEnd{true};
    // Whether the agent turns its owner while the task runs.
    SharedBool m_UpdateRotation{true};

private:
    NavMeshAgent* m_NavMeshAgent = nullptr;
    // The agent's rotation updating before the run started.
    bool m_PreviousUpdateRotation = true;
    bool m_Started = false;
};

} // namespace engine
