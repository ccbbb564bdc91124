#include "src/camera/PerspectiveKey.h"

#include "src/camera/CameraController.h"
#include "src/camera/CameraSwitchButton.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"

namespace chase {

namespace {

constexpr engine::ScanCode KeyV = 25;       // the V key's usage id
constexpr engine::GamepadButton PadNorth = 3; // Y on a standard pad

} // namespace

void PerspectiveKey::OnCreate()
{
    m_CameraController = GetComponent<CameraController>();
    if (m_CameraController == nullptr) {
        engine::Log::Error("PerspectiveKey on '{}': there is no CameraController on the object",
                           GetSceneObject().Name());
    }
    if (!engine::Input::HasButton(ButtonName)) {
        engine::Input::AddButton(ButtonName, {engine::InputBinding::Key(KeyV), engine::InputBinding::Gamepad(PadNorth)});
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
