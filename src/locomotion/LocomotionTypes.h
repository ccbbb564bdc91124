#pragma once

namespace chase {

// Registers the locomotion components (the motor, its handlers, the capsule positioner, the
// player's inputs), the movement types and the scripted input timeline, for templates, scenes
// and data. Calling it again does nothing.
void RegisterLocomotionTypes();

} // namespace chase
