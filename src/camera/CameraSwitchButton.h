#pragma once

#include "engine/core/Component.h"

#include <typeinfo>

namespace engine {
class UIButton;
}

namespace chase {

class CameraController;

// The HUD's perspective button: a click switches the camera between first and third person and
// stores the choice, so the next game starts in it too. Nothing happens while the player lies
// dead (the ragdoll view is current).
class CameraSwitchButton : public engine::Component {
public:
    std::string_view TypeName() const override { return "CameraSwitchButton"; }

    // Listener of the button's click.
    void OnClickSwitch();

    // The switch itself, for the button and for the keyboard: first person becomes the third-person
    // view of the player's side, anything else (or none) first person; the choice is stored.
    // Returns the class switched to, or null when nothing changed (no controller, or the ragdoll
    // view is current).
    static const std::type_info* SwitchPerspective(CameraController* controller);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::UIButton* m_Button = nullptr;
};

} // namespace chase
