#pragma once

namespace chase {

// Registers what bot data names by type: the navigation agent and the maps' navigation
// surfaces, the path-following ability, the bot components, and the behaviour-tree tasks (the
// runtime's movement tasks and the game's own) by the names tree files use. Part of
// RegisterChaseTypes; calling it again does nothing.
void RegisterBotTypes();

} // namespace chase
