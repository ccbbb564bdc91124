#pragma once

namespace chase {

// Registers the character components (player and bot characters, health, the enemy collider)
// and the skins with their data, for templates and scenes. Calling it again does nothing.
void RegisterCharacterTypes();

} // namespace chase
