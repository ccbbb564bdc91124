#pragma once

#include "engine/behavior/CompositeNode.h"

namespace engine {

// "Sequence": runs its children in order, each to completion. Fails as soon as a child fails (the
// rest do not run); succeeds when the last child succeeds, or at once when it has none. Children
// that complete in the tick they start let the next child start in the same tick.
class SequenceNode final : public CompositeNode {
private:
    void Begin() override { m_Current = 0; }
    TaskStatus Update() override;

    int m_Current = 0;
};

} // namespace engine
