/*
 * Reports Running for a child's Success, so this node stays running and its next tick starts the
 * child afresh.
 */
#include "engine/behavior/UntilFailureNode.h"

namespace engine {

TaskStatus UntilFailureNode::Update()
{
    const TaskStatus status = Child().Execute();
    if (Interrupted() || status == TaskStatus::Running) {
        return TaskStatus::Running;
    }
    return status == TaskStatus::Failure ? TaskStatus::Failure : TaskStatus::Running;
}

} // namespace engine
