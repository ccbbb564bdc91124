#include "src/camera/PerspectiveKey.h"

#include "src/camera/CameraController.h"
#include "src/camera/CameraSwitchButton.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"

namespace chase {

void PerspectiveKey::OnCreate()
{
    m_CameraController = GetComponent<CameraController>();
    if (m_CameraController == nullptr) {
        engine::Log::Error("PerspectiveKey on '{}': there is no CameraController on the object",
                           GetSceneObject().Name());
    }
    if (!engine::Input::HasButton(ButtonName)) {
        engine::Input::AddButton(ButtonName, {engine::InputBinding::Key(SDL_SCANCODE_V),
                                              engine::InputBinding::Gamepad(SDL_CONTROLLER_BUTTON_Y)});
    }
}

void PerspectiveKey::OnUpdate()
{
    // Only while a character is followed: in the menu there is no perspective to switch.
    if (m_CameraController != nullptr && m_CameraController->AttachedCharacter() != nullptr &&
        engine::Input::GetButtonDown(ButtonName)) {
        CameraSwitchButton::SwitchPerspective(m_CameraController);
    }
}

} // namespace chase
