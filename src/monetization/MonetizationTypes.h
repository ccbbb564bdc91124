#pragma once

namespace chase {

// Registers the advert layer's classes for scenes and data. Calling it again does nothing.
void RegisterMonetizationTypes();

} // namespace chase
