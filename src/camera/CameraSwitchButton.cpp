/*
 * Flips the camera between first and third person and saves the choice. A click reaches
 * SwitchPerspective through the listener added at creation, while other callers use the static
 * method directly with a controller. The next view is derived from the controller's current one,
 * so the button keeps no state of its own about the perspective.
 */
#include "src/camera/CameraSwitchButton.h"

#include "src/camera/CameraController.h"
#include "src/camera/FirstPerson.h"
#include "src/camera/Ragdoll.h"
#include "src/camera/SaveManager.h"
#include "src/camera/ThirdPerson.h"
#include "src/camera/ThirdPersonHunter.h"
#include "src/characters/PlayerCharacter.h"
#include "src/game/GameComponents.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"

namespace chase {

namespace {

using ClickAction = engine::Callback<void()>;

} // namespace

void CameraSwitchButton::OnCreate()
{
    m_Button = GetComponent<engine::UIButton>();
    if (m_Button == nullptr) {
        engine::Log::Error("CameraSwitchButton on '{}': there is no UIButton on the object", GetSceneObject().Name());
        return;
    }
    m_Button->OnClick.AddListener(ClickAction::Bind<&CameraSwitchButton::OnClickSwitch>(this));
}

void CameraSwitchButton::OnDestroy()
{
    if (m_Button != nullptr) {
        // The callback is built anew from the same method and object as in OnCreate; both must
        // stay the same pair for the removal to match.
        m_Button->OnClick.RemoveListener(ClickAction::Bind<&CameraSwitchButton::OnClickSwitch>(this));
    }
}

void CameraSwitchButton::OnClickSwitch()
{
    GameComponents* components = GameComponents::Existing();
    SwitchPerspective(components != nullptr ? components->GetCameraController() : nullptr);
}

const std::type_info* CameraSwitchButton::SwitchPerspective(CameraController* controller)
{
    // 1. The scene's controller.
    if (controller == nullptr) {
        return nullptr;
    }
    // 2. A dead player keeps the ragdoll view.
    const ViewType* current = controller->GetViewType();
    // The cast of a null view gives null, so a controller without a view passes this check and the
    // next one and ends up in first person.
    if (dynamic_cast<const Controller::Camera::Ragdoll*>(current) != nullptr) {
        return nullptr;
    }
    // 3. First person turns into the side's third person; anything else into first person.
    const std::type_info* next = &typeid(Controller::Camera::FirstPerson);
    if (dynamic_cast<const Controller::Camera::FirstPerson*>(current) != nullptr) {
        const PlayerCharacter* player = PlayerCharacter::Local();
        // Without a local player the choice falls to ThirdPerson, the view for players who are not
        // enemies.
        next = player != nullptr && player->IsEnemy ? &typeid(Controller::Camera::ThirdPersonHunter)
                                                    : &typeid(Controller::Camera::ThirdPerson);
    }
    // 4.-5. Switched, and remembered for the next game.
    controller->SetViewType(next);
    SaveManager::SetIsFirstPerson(*next == typeid(Controller::Camera::FirstPerson));
    return next;
}

} // namespace chase
