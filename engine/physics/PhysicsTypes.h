#pragma once

namespace engine {

// Registers the physics components with the type registry, for templates and scenes.
void RegisterPhysicsTypes();

} // namespace engine
