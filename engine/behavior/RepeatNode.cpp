/*
 * Executes its child at most once per tick and answers Running between runs, until the count is
 * reached or a failure ends it.
 */
#include "engine/behavior/RepeatNode.h"

#include "engine/behavior/FieldBinder.h"

namespace engine {

void RepeatNode::BindFields(FieldBinder& fields)
{
    fields.Bind("m_Count", m_Count);
    fields.Bind("m_RepeatForever", m_RepeatForever);
    fields.Bind("m_EndOnFailure", m_EndOnFailure);
    if (m_Count < 1) {
        fields.Fail("m_Count must be at least 1");
    }
}

TaskStatus RepeatNode::Update()
{
    const TaskStatus status = Child().Execute();
    if (Interrupted() || status == TaskStatus::Running) {
        return TaskStatus::Running;
    }
    if (m_EndOnFailure && status == TaskStatus::Failure) {
        return TaskStatus::Failure;
    }
    // Only completed runs count: with m_Count 3, two completions give Running and the third
    // returns the child's status.
    if (!m_RepeatForever) {
        ++m_Runs;
        if (m_Runs >= m_Count) {
            return status;
        }
    }
    return TaskStatus::Running;
}

} // namespace engine
