#pragma once

namespace chase {

// Registers the match's own classes that data names by type: the game and mode managers, the
// mode data, the map and its spawn points and waypoints, the timer, and the finish enum.
// Calling it again does nothing.
void RegisterGameTypes();

} // namespace chase
