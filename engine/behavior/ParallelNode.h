#pragma once

#include "engine/behavior/CompositeNode.h"

#include <vector>

namespace engine {

// "Parallel": ticks every child that is not done yet, in order, in every tick. Fails as soon as a
// child fails, aborting the children still running; succeeds when every child has succeeded (at
// once when it has none). A child that succeeded is not run again until the parallel restarts.
class ParallelNode final : public CompositeNode {
private:
    void OnChildAdded() override { m_Succeeded.push_back(false); }
    void Begin() override;
    TaskStatus Update() override;

    // One flag per child, sized when the tree is built (no allocation per tick).
    std::vector<bool> m_Succeeded;
};

} // namespace engine
