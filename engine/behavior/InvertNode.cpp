/*
 * Runs its child once per update and swaps Success with Failure, unless the run was interrupted,
 * which reports Running.
 */
#include "engine/behavior/InvertNode.h"

namespace engine {

TaskStatus InvertNode::Update()
{
    const TaskStatus status = Child().Execute();
    if (Interrupted() || status == TaskStatus::Running) {
        return TaskStatus::Running;
    }
    return status == TaskStatus::Success ? TaskStatus::Failure : TaskStatus::Success;
}

} // namespace engine
