#pragma once

#include "engine/behavior/Task.h"

namespace engine {

// A task that tests something and reports Success or Failure, usually in the tick it starts.
class Condition : public Task {};

} // namespace engine
