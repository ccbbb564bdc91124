#pragma once

#include "engine/behavior/CompositeNode.h"

namespace engine {

// "Selector": tries its children in order until one succeeds. Succeeds as soon as a child
// succeeds (the rest do not run); fails when the last child fails, or at once when it has none.
class SelectorNode final : public CompositeNode {
private:
    void Begin() override { m_Current = 0; }
    TaskStatus Update() override;

    int m_Current = 0;
};

} // namespace engine
