#pragma once

namespace engine {

// Registers the rendering components with the type registry, for templates and scenes.
void RegisterRenderTypes();

} // namespace engine
