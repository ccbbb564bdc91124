/*
 * Sends a bot towards a scene object or a fixed point, working the destination out anew on each
 * tick until it arrives.
 */
#include "src/ai/MoveTo.h"

#include "engine/behavior/FieldBinder.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace chase {

void MoveTo::BindFields(engine::FieldBinder& fields)
{
    engine::NavMeshMovement::BindFields(fields);
    fields.Bind("target", target);
    fields.Bind("targetPosition", targetPosition);
}

void MoveTo::ResetDefaults()
{
    engine::NavMeshMovement::ResetDefaults();
    target = engine::SharedSceneObject();
    targetPosition = engine::Vector3::Zero();
}

engine::Vector3 MoveTo::Target() const
{
    // If the object disappears during the walk, the next call falls back to targetPosition.
    if (const engine::SceneObject* object = target.Get().Get()) {
        return object->GetTransform().Position();
    }
    return targetPosition.Get();
}

void MoveTo::OnStart()
{
    engine::NavMeshMovement::OnStart();
    SetDestination(Target());
}

engine::TaskStatus MoveTo::OnUpdate()
{
    if (HasArrived()) {
        return engine::TaskStatus::Success;
    }
    // Repeating the request follows a moving object and retries a refused destination.
    SetDestination(Target());
    return engine::TaskStatus::Running;
}

} // namespace chase
