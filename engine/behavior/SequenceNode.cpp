#include "engine/behavior/SequenceNode.h"

namespace engine {

TaskStatus SequenceNode::Update()
{
    while (m_Current < ChildCount()) {
        const TaskStatus status = Child(m_Current).Execute();
        if (Interrupted() || status == TaskStatus::Running) {
            return TaskStatus::Running;
        }
        if (status == TaskStatus::Failure) {
            return TaskStatus::Failure;
        }
        ++m_Current;
    }
    return TaskStatus::Success;
}

} // namespace engine
