#pragma once

namespace chase {

// Registers every class that the game's data names by type (components for templates and
// scenes, data assets, enums), with the engine's own. Called once at start-up before anything is
// loaded; calling it again does nothing.
void RegisterGameTypes();

} // namespace chase
