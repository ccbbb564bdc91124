#pragma once

#include "engine/behavior/DecoratorNode.h"

namespace engine {

// "Repeat": runs its child m_Count times (or forever with m_RepeatForever) and then reports the
// child's last result; with m_EndOnFailure it stops at the first failure and fails. A child that
// completes starts its next run in the next tick, never in the same one, so a child that
// completes at once runs once per frame.
class RepeatNode final : public DecoratorNode {
public:
    void BindFields(FieldBinder& fields) override;

private:
    void Begin() override { m_Runs = 0; }
    TaskStatus Update() override;

    // Runs to complete; at least 1.
    int m_Count = 1;
    bool m_RepeatForever = false;
    bool m_EndOnFailure = false;
    int m_Runs = 0;
};

} // namespace engine
