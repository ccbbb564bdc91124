#pragma once

namespace chase {

// Marks the component that reads the local player's input; the player's character template
// carries one and bots do not, which is how the local player's character is recognised.
class IPlayerInput {
public:
    virtual ~IPlayerInput() = default;
};

} // namespace chase
