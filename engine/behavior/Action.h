#pragma once

#include "engine/behavior/Task.h"

namespace engine {

// A task that does something and reports Running until it is done.
class Action : public Task {};

} // namespace engine
