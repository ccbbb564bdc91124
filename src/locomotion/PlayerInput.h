#pragma once

#include "src/locomotion/IPlayerInput.h"
#include "src/network/INetworkInputBridge.h"

#include "engine/core/Component.h"

namespace chase {

// The local player's input: buttons by name from the engine's named inputs (keyboard, mouse,
// gamepad, touch, or a script in headless runs). Its presence on a character marks the local
// player's character.
class PlayerInput : public engine::Component, public IPlayerInput, public INetworkInputBridge {
public:
    bool GetButton(std::string_view buttonName) const override;
    bool GetButtonDown(std::string_view buttonName) const override;
    bool GetButtonUp(std::string_view buttonName) const override;
};

} // namespace chase
