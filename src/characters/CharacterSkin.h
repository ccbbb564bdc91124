#pragma once

#include "engine/core/Component.h"

#include <string_view>

namespace engine {
class AnimationController;
}

namespace chase {

class CharacterLocomotion;

// The root of a skin: the body (bones, meshes, animation controller) that a character wears,
// a scene object of its own that hangs under the character and can be exchanged.
//
// The skin's animation events (named moments of its animations, such as the jump's take-off)
// are forwarded to the character wearing it: the controller on the skin's root or below is
// listened to from the moment the skin is enabled.
class CharacterSkin : public engine::Component {
public:
    // Stores the motor of the character that wears the skin. A pooled skin outlives the
    // characters that wore it, so the motor is held as a handle that reads empty once gone.
    void Attach(chase::CharacterLocomotion* characterLocomotion);
    chase::CharacterLocomotion* CharacterLocomotion() const;

    // Raises eventName (no arguments) on the event bus, scoped to the motor's scene object; with
    // no motor attached there is no character to tell.
    void ExecuteEvent(std::string_view eventName);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The body meshes hidden in first person listen to the wearer (none: to nobody), shown.
    void FollowWearer();

    engine::WeakHandle<chase::CharacterLocomotion> m_CharacterLocomotion;
    engine::WeakHandle<engine::AnimationController> m_Controller;
};

} // namespace chase
