#pragma once

#include "engine/core/Component.h"

#include <string_view>

namespace chase {

class CameraController;

// The keyboard's (and gamepad's) perspective switch: a press of the named button "Perspective"
// (V, gamepad Y) during a game does what a click of the HUD's perspective button does. On the
// camera's scene object, beside its CameraController.
class PerspectiveKey : public engine::Component {
public:
    static constexpr std::string_view ButtonName = "Perspective";

    std::string_view TypeName() const override { return "PerspectiveKey"; }

protected:
    // Adds the named button when the input does not have it yet.
    void OnCreate() override;
    void OnUpdate() override;

private:
    CameraController* m_CameraController = nullptr;
};

} // namespace chase
