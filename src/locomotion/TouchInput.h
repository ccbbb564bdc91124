#pragma once

#include "src/locomotion/PlayerInput.h"

namespace chase {

// The player's input from the on-screen touch controls: the stick, the look area and the
// ability buttons, by the names of the input table ("Horizontal", "Vertical", "Mouse X",
// "Mouse Y", the ability buttons). The on-screen controls arrive with the HUD and feed the
// engine's named inputs under those names; until then this answers from the named inputs as
// whatever device drives them sets them.
class TouchInput : public PlayerInput {
public:
    bool GetButtonInternal(std::string_view buttonName) const override;
    bool GetButtonUpInternal(std::string_view buttonName) const override;
    bool GetButtonDownInternal(std::string_view buttonName) const override;
    float GetAxisRawInternal(std::string_view axis) const override;
};

} // namespace chase
