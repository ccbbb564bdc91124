#pragma once

#include "src/core/EventName.h"

namespace chase {

// Events fired from animation clips. CharacterSkin.ExecuteEvent raises any animation-event name
// as a parameterless per-object event on the character's scene object (the string overload,
// EventHandler::Execute(key, name)); these are the names that have listeners.
class AnimatorEvents {
public:
    AnimatorEvents() = delete;

    // The moment a jump's force is to be applied. Heard by Jump.
    static constexpr EventName<> OnAnimatorJump{"OnAnimatorJump"};
};

} // namespace chase
