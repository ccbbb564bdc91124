/*
 * Drives the owner's NavMeshAgent over one task run. OnStart hands over the settings and saves the
 * agent's rotation flag; m_Started then marks that this flag is still to be given back, which
 * OnEnd or Stop does once.
 */
#include "engine/behavior/NavMeshMovement.h"

#include "engine/behavior/FieldBinder.h"
#include "engine/core/SceneObject.h"
#include "engine/navigation/NavMeshAgent.h"

namespace engine {

void NavMeshMovement::BindFields(FieldBinder& fields)
{
    fields.Bind("m_Speed", m_Speed);
    fields.Bind("m_AngularSpeed", m_AngularSpeed);
    fields.Bind("m_ArriveDistance", m_ArriveDistance);
    fields.Bind("m_StopOnTaskEnd", m_StopOnTaskEnd);
    fields.Bind("m_UpdateRotation", m_UpdateRotation);
}

void NavMeshMovement::ResetDefaults()
{
    m_Speed = 10.0f;
    m_AngularSpeed = 120.0f;
    m_ArriveDistance = 0.2f;
    m_StopOnTaskEnd = true;
    m_UpdateRotation = true;
}

void NavMeshMovement::OnAwake() { m_NavMeshAgent = Owner()->GetComponent<NavMeshAgent>(); }

void NavMeshMovement::OnStart()
{
    if (m_NavMeshAgent == nullptr) {
        return;
    }
    // The speeds are read here only, so a shared variable that changes during the run takes effect
    // at the next OnStart.
    m_NavMeshAgent->SetSpeed(m_Speed.Get());
    m_NavMeshAgent->SetAngularSpeed(m_AngularSpeed.Get());
    m_NavMeshAgent->SetIsStopped(false);
    m_PreviousUpdateRotation = m_NavMeshAgent->UpdateRotation();
    m_NavMeshAgent->SetUpdateRotation(m_UpdateRotation.Get());
    m_Started = true;
}

bool NavMeshMovement::SetDestination(const Vector3& target)
{
    if (m_NavMeshAgent == nullptr) {
        return false;
    }
    m_NavMeshAgent->SetIsStopped(false);
    return m_NavMeshAgent->SetDestination(target);
}

bool NavMeshMovement::HasArrived() const
{
    if (m_NavMeshAgent == nullptr) {
        // Counts as arrived so that a task waiting for arrival can finish without an agent.
        return true;
    }
    // While a path is pending, the remaining distance is not trusted. With the default 0.2, 0.15
    // left is arrival and 0.25 is not.
    return !m_NavMeshAgent->PathPending() && m_NavMeshAgent->RemainingDistance() <= m_ArriveDistance.Get();
}

void NavMeshMovement::Stop()
{
    if (m_NavMeshAgent == nullptr) {
        return;
    }
    // OnTreeEnd can call this after OnEnd; the flag keeps a second call from overwriting a
    // rotation setting made in between.
    if (m_Started) {
        m_NavMeshAgent->SetUpdateRotation(m_PreviousUpdateRotation);
        m_Started = false;
    }
    if (m_NavMeshAgent->HasPath()) {
        m_NavMeshAgent->SetIsStopped(true);
    }
}

void NavMeshMovement::OnEnd()
{
    if (m_StopOnTaskEnd.Get()) {
        Stop();
    } else if (m_NavMeshAgent != nullptr && m_Started) {
        m_NavMeshAgent->SetUpdateRotation(m_PreviousUpdateRotation);
        m_Started = false;
    }
}

void NavMeshMovement::OnTreeEnd() { Stop(); }

} // namespace engine
