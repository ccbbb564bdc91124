#pragma once

namespace chase {

// Registers the network components (the manager that spawns the match's characters, and the
// per-object network state) for templates and scenes. Calling it again does nothing.
void RegisterNetworkTypes();

} // namespace chase
