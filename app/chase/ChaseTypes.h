#pragma once

namespace chase {

// Registers every class that the game's data names by type: the engine's modules and each game
// folder's own, through the one function each folder keeps beside its code. Called once at
// start-up before anything is loaded, and by tests that load the game's data; calling it again
// does nothing. A new folder's types join by adding its function here.
void RegisterChaseTypes();

} // namespace chase
