#pragma once

#include "engine/behavior/Task.h"

namespace engine {

// A task that tests something and reports Success or Failure, usually in the tick it starts.
// Under a sequence with conditional aborts its OnUpdate also runs in every later tick while a
// later sibling runs, without OnStart or OnEnd (see SequenceNode).
class Condition : public Task {
public:
    bool CanReevaluate() const final { return true; }
};

} // namespace engine
