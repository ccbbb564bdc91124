#pragma once

namespace chase {

// Registers the advert layer's components for templates and scenes.
void RegisterMonetizationTypes();

} // namespace chase
