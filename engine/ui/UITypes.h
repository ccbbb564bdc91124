#pragma once

namespace engine {

// Registers the UI components with the type registry, for templates and scenes.
void RegisterUITypes();

} // namespace engine
