#include "src/locomotion/PlayerInput.h"

#include "engine/input/Input.h"

namespace chase {

bool PlayerInput::GetButton(std::string_view buttonName) const { return engine::Input::GetButton(buttonName); }

bool PlayerInput::GetButtonDown(std::string_view buttonName) const
{
    return engine::Input::GetButtonDown(buttonName);
}

bool PlayerInput::GetButtonUp(std::string_view buttonName) const { return engine::Input::GetButtonUp(buttonName); }

} // namespace chase
