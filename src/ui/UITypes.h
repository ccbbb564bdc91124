#pragma once

namespace chase {

// Registers the game's presentation classes (the HUD, its player list, finish windows and pause
// menu, the audio manager and its clip sets, nickname labels, footsteps) for scenes and data.
// Calling it again does nothing.
void RegisterUITypes();

} // namespace chase
