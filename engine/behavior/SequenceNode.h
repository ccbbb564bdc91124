#pragma once

#include "engine/behavior/CompositeNode.h"

namespace engine {

// "Sequence": runs its children in order, each to completion. Fails as soon as a child fails (the
// rest do not run); succeeds when the last child succeeds, or at once when it has none. Children
// that complete in the tick they start let the next child start in the same tick.
//
// Conditional aborts ("m_AbortType": "Self"; default "None"): while a child runs, the conditions
// before it (direct children that are Condition tasks) are updated again at the start of every
// tick, in order, without being started or ended again. The first one that fails aborts the
// running child, and the sequence fails in that tick. A condition that keeps state (a chosen
// target) is thus started once per run of the sequence and checked in every tick of it.
class SequenceNode final : public CompositeNode {
public:
    enum class AbortType { None, Self };

    void BindFields(FieldBinder& fields) override;
    AbortType GetAbortType() const { return m_AbortType; }

private:
    void Begin() override { m_Current = 0; }
    TaskStatus Update() override;
    // Re-checks the conditions before the running child; false when one fails (true when the
    // tick was interrupted on the way).
    bool ConditionsHold();

    AbortType m_AbortType = AbortType::None;
    int m_Current = 0;
};

} // namespace engine
