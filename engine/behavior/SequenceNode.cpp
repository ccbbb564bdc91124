/*
 * Advances m_Current through succeeding children within one tick, after first re-checking earlier
 * conditions when the abort type is Self. Interrupted is tested after calls into children, and an
 * interrupted tick ends as Running.
 */
#include "engine/behavior/SequenceNode.h"

#include "engine/behavior/FieldBinder.h"

#include <string>

namespace engine {

void SequenceNode::BindFields(FieldBinder& fields)
{
    std::string abortType = "None";
    fields.Bind("m_AbortType", abortType);
    if (abortType == "Self") {
        m_AbortType = AbortType::Self;
    } else if (abortType != "None") {
        fields.Fail("m_AbortType is \"None\" or \"Self\"");
    }
}

bool SequenceNode::ConditionsHold()
{
    for (int i = 0; i < m_Current; ++i) {
        TreeNode& child = Child(i);
        // Interrupted is tested after Reevaluate because that call may itself interrupt the tick,
        // and a failure reported then must not abort the sequence.
        if (child.CanReevaluate() && child.Reevaluate() == TaskStatus::Failure && !Interrupted()) {
            return false;
        }
        if (Interrupted()) {
            return true;
        }
    }
    return true;
}

TaskStatus SequenceNode::Update()
{
    // Without a child in progress there is nothing to abort, so the re-check is skipped.
    if (m_AbortType == AbortType::Self && m_Current > 0 && Child(m_Current).IsRunning()) {
        if (!ConditionsHold()) {
            Child(m_Current).Abort();
            return TaskStatus::Failure;
        }
        if (Interrupted()) {
            return TaskStatus::Running;
        }
    }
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
