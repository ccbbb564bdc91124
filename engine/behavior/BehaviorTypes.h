#pragma once

namespace engine {

// Registers the behaviour-tree component that a character's template names, for templates
// and scenes. Calling it again does nothing.
void RegisterBehaviorTypes();

} // namespace engine
