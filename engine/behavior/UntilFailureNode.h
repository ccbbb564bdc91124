#pragma once

#include "engine/behavior/DecoratorNode.h"

namespace engine {

// "UntilFailure": runs its child again and again while it succeeds, and fails with it when it
// first fails (wrap it in "Invert" to carry on as a success). Like "Repeat", a new run starts in
// the tick after the previous one completed.
class UntilFailureNode final : public DecoratorNode {
private:
    TaskStatus Update() override;
};

} // namespace engine
