#pragma once

#include "engine/core/Component.h"

namespace engine {
class CapsuleCollider;
}

namespace chase {

class CharacterLocomotion;

// Resizes the character's capsule when its height changes (the crouch announces it with
// OnHeightChangeAdjustHeight on the character). Sits on the capsule's object; the motor is found
// there or in a parent.
class CapsuleColliderPositioner : public engine::Component {
public:
    // Height changes by `amount` (m; negative shrinks) and the centre rises by half of it, so the
    // capsule's bottom stays where it is.
    void AdjustCapsuleColliderHeight(float amount);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    engine::CapsuleCollider* m_CapsuleCollider = nullptr;
    CharacterLocomotion* m_CharacterLocomotion = nullptr;
    // The motor's object, the scope of the height events (kept for unsubscribing).
    const engine::Object* m_EventScope = nullptr;
};

} // namespace chase
