#pragma once

#include "src/locomotion/CharacterLocomotionHandler.h"

namespace chase {

class PlayerInput;

// The local player's handler: every frame it reads the sticks and the look input, turns them
// into Horizontal, Forward and Yaw through the motor's current movement type, and turns the
// camera. The physics step is the base handler's.
class PlayerLocomotionHandler : public CharacterLocomotionHandler {
protected:
    // The base's references, then the PlayerInput on the same object.
    void OnCreate() override;
    void OnUpdate() override;

private:
    PlayerInput* m_PlayerInput = nullptr;
};

} // namespace chase
