/*
 * Executes its children in order within one update, skipping those that already succeeded in this
 * run, and succeeds once none is still running.
 */
#include "engine/behavior/ParallelNode.h"

#include <algorithm>

namespace engine {

void ParallelNode::Begin() { std::fill(m_Succeeded.begin(), m_Succeeded.end(), false); }

TaskStatus ParallelNode::Update()
{
    bool running = false;
    for (int i = 0; i < ChildCount(); ++i) {
        const auto index = static_cast<std::size_t>(i);
        if (m_Succeeded[index]) {
            continue;
        }
        const TaskStatus status = Child(i).Execute();
        if (Interrupted()) {
            return TaskStatus::Running;
        }
        if (status == TaskStatus::Failure) {
            // One failure ends the whole run, so children still running from this or earlier
            // updates are aborted first.
            Abort();
            return TaskStatus::Failure;
        }
        m_Succeeded[index] = status == TaskStatus::Success;
        running = running || status == TaskStatus::Running;
    }
    return running ? TaskStatus::Running : TaskStatus::Success;
}

} // namespace engine
