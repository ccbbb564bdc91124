/*
 * Notes the bot's position in OnAwake and walks it back there whenever the task starts.
 */
#include "src/ai/MoveToSpawnPosition.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace chase {

void MoveToSpawnPosition::ResetDefaults()
{
    engine::NavMeshMovement::ResetDefaults();
    m_SpawnPosition = engine::Vector3::Zero();
}

void MoveToSpawnPosition::OnAwake()
{
    engine::NavMeshMovement::OnAwake();
    // Taken here and not in OnStart, where the bot may already have wandered off and would
    // "return" to the wrong place.
    m_SpawnPosition = Owner()->GetTransform().Position();
}

void MoveToSpawnPosition::OnStart()
{
    engine::NavMeshMovement::OnStart();
    SetDestination(m_SpawnPosition);
}

engine::TaskStatus MoveToSpawnPosition::OnUpdate()
{
    if (HasArrived()) {
        return engine::TaskStatus::Success;
    }
    SetDestination(m_SpawnPosition);
    return engine::TaskStatus::Running;
}

} // namespace chase
