#pragma once

#include <string_view>

namespace engine {

// Implemented by a component on a skin's scene object that wants the skin's animation events:
// the controller on the same object calls OnAnimationEvent with the event's name (for example
// "OnAnimatorJump" at the jump's take-off) at the moment the animation reaches it.
class AnimationEventReceiver {
public:
    virtual void OnAnimationEvent(std::string_view eventName) = 0;

protected:
    AnimationEventReceiver() = default;
    AnimationEventReceiver(const AnimationEventReceiver&) = default;
    AnimationEventReceiver& operator=(const AnimationEventReceiver&) = default;
    ~AnimationEventReceiver() = default;
};

} // namespace engine
