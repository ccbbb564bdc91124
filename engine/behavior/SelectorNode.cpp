/*
 * Resumes at m_Current in each tick and passes over failing children within that tick, until one
 * succeeds or is still running.
 */
#include "engine/behavior/SelectorNode.h"

namespace engine {

TaskStatus SelectorNode::Update()
{
    while (m_Current < ChildCount()) {
        const TaskStatus status = Child(m_Current).Execute();
        if (Interrupted() || status == TaskStatus::Running) {
            return TaskStatus::Running;
        }
        if (status == TaskStatus::Success) {
            return TaskStatus::Success;
        }
        ++m_Current;
    }
    return TaskStatus::Failure;
}

} // namespace engine
