#pragma once

#include "engine/core/Component.h"

namespace chase {

// A place that survivor bots roam between.
class Waypoint : public engine::Component {};

} // namespace chase
