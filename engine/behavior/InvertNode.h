#pragma once

#include "engine/behavior/DecoratorNode.h"

namespace engine {

// "Invert": reports Failure when its child succeeds and Success when it fails; Running passes.
class InvertNode final : public DecoratorNode {
private:
    TaskStatus Update() override;
};

} // namespace engine
