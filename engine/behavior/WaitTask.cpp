#include "engine/behavior/WaitTask.h"

#include "engine/behavior/FieldBinder.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

namespace {

// Frame deltas are added up in double precision; 1/60 s frames can land a hair below an exact
// sum, and this keeps them from costing a whole frame.
constexpr double TimeTolerance = 1e-6;

bool IsNegativeLiteral(const SharedFloat& value) { return !value.IsBound() && value.Get() < 0.0f; }

} // namespace

void WaitTask::BindFields(FieldBinder& fields)
{
    fields.Bind("m_WaitTime", m_WaitTime);
    fields.Bind("m_RandomWait", m_RandomWait);
    fields.Bind("m_RandomWaitMin", m_RandomWaitMin);
    fields.Bind("m_RandomWaitMax", m_RandomWaitMax);
    if (IsNegativeLiteral(m_WaitTime) || IsNegativeLiteral(m_RandomWaitMin) || IsNegativeLiteral(m_RandomWaitMax)) {
        fields.Fail("a wait cannot be negative");
    }
}

void WaitTask::OnStart()
{
    const float duration = m_RandomWait ? Random::Range(m_RandomWaitMin.Get(), m_RandomWaitMax.Get()) : m_WaitTime.Get();
    m_EndTime = Time::GameTimeExact() + static_cast<double>(std::max(duration, 0.0f));
}

TaskStatus WaitTask::OnUpdate()
{
    return Time::GameTimeExact() + TimeTolerance >= m_EndTime ? TaskStatus::Success : TaskStatus::Running;
}

} // namespace engine
