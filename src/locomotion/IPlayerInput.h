#pragma once

#include "engine/math/Vector2.h"

#include <string_view>

namespace chase {

// The local player's input source. The player's character template carries one and bots do not,
// which is how the local player's character is recognised.
class IPlayerInput {
public:
    virtual ~IPlayerInput() = default;

    // Look movement gathered since it was last consumed.
    virtual engine::Vector2 LookDelta() const = 0;
    // LookDelta, which is then reset to zero.
    virtual engine::Vector2 ConsumeLookDelta() = 0;
    // The raw value of a named axis this frame.
    virtual float GetAxisRaw(std::string_view buttonName) const = 0;
    // A named button held this frame, released this frame, pressed this frame.
    virtual bool GetButton(std::string_view buttonName) const = 0;
    virtual bool GetButtonUp(std::string_view buttonName) const = 0;
    virtual bool GetButtonDown(std::string_view buttonName) const = 0;
};

} // namespace chase
