#pragma once

#include "app/chase/LaunchOptions.h"

namespace chase {

// One run of the game from start-up to exit: resets static state, seeds the random generator,
// opens the settings store, then runs frames until the options or the game say stop.
// Returns the process exit code.
int RunApplication(const LaunchOptions& options);

} // namespace chase
