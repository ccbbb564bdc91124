#pragma once

namespace chase {

// Registers the core services that scenes name by type (the object pool). Calling it again
// does nothing.
void RegisterCoreTypes();

} // namespace chase
