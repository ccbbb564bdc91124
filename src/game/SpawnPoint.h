#pragma once

#include "engine/core/Component.h"

namespace chase {

// A place where a character is put when a match starts (only its world position counts).
class SpawnPoint : public engine::Component {};

} // namespace chase
