#pragma once

namespace chase {

// Registers the ability container, the abilities that characters' data lists, and the names of
// their start and stop types. Calling it again does nothing.
void RegisterAbilityTypes();

} // namespace chase
