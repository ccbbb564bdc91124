#pragma once

#include "engine/core/Component.h"

namespace chase {

// The debug free camera shares the movement keys with the player: during a game it flies only
// while the right mouse button is held, so that the keys steer the player the rest of the time.
class DebugCameraSwitch : public engine::Component {
public:
    void OnMatchWillStart();
    void OnMatchEnded();

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

} // namespace chase
