/*
 * Answers the touch variant's queries from the engine's named inputs, the same source the base
 * class reads; the public queries and the death and revive handling are inherited.
 */
#include "src/locomotion/TouchInput.h"

#include "engine/input/Input.h"

namespace chase {

bool TouchInput::GetButtonInternal(std::string_view buttonName) const { return engine::Input::GetButton(buttonName); }

bool TouchInput::GetButtonUpInternal(std::string_view buttonName) const
{
    return engine::Input::GetButtonUp(buttonName);
}

bool TouchInput::GetButtonDownInternal(std::string_view buttonName) const
{
    return engine::Input::GetButtonDown(buttonName);
}

float TouchInput::GetAxisRawInternal(std::string_view axis) const { return engine::Input::GetAxisRaw(axis); }

} // namespace chase
