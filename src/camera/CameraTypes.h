#pragma once

namespace chase {

// Registers what scenes and templates name of the camera: the controller and its view types (by
// their full names, since the movement types share the short ones), the bots' look source, the
// perspective button and key, and the body meshes hidden in first person. Calling it again does
// nothing.
void RegisterCameraTypes();

} // namespace chase
