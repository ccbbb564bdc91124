#pragma once

#include "src/locomotion/CharacterLocomotionHandler.h"

#include <memory>
#include <span>

namespace chase {

class Ability;
class INetworkInputBridge;

class PlayerInput;

// The local player's handler: every frame it reads the sticks and the look input, turns them
// into Horizontal, Forward and Yaw through the motor's current movement type, and turns the
// camera. The physics step is the base handler's.
class PlayerLocomotionHandler : public CharacterLocomotionHandler {
public:
    // For each ability in order: stops it when active and its input says stop, then starts it
    // when inactive and its input says start. Nothing without an input bridge.
    void UpdateAbilityInput(std::span<const std::unique_ptr<Ability>> abilities, const INetworkInputBridge* inputBridge);

protected:
    // The base's references, then the PlayerInput on the same object.
    void OnCreate() override;
    void OnUpdate() override;

private:
    // Turns the scene's camera by the look input (degrees) and places it.
    void TurnCamera(float cameraHorizontal, float cameraVertical);

    PlayerInput* m_PlayerInput = nullptr;
};

} // namespace chase
