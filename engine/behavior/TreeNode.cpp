#include "engine/behavior/TreeNode.h"

#include <cassert>

namespace engine {

TaskStatus TreeNode::Execute()
{
    assert(m_Context != nullptr);
    if (!m_Running) {
        m_Running = true;
        Begin();
        if (m_Context->Interrupted) {
            return TaskStatus::Running;
        }
    }
    const TaskStatus status = Update();
    if (status != TaskStatus::Running && m_Running) {
        m_Running = false;
        End();
    }
    return status;
}

void TreeNode::Abort()
{
    if (!m_Running) {
        return;
    }
    AbortChildren();
    // Idle before the end hook runs, so a hook that aborts the tree again finds nothing to do.
    m_Running = false;
    End();
}

} // namespace engine
