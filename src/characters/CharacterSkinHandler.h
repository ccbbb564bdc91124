#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
template <typename T>
class FieldList;
} // namespace engine

namespace chase {

class AnimatorMonitor;
class CharacterLocomotion;
class CharacterSkin;

// Puts a skin on a character and tells the character's other parts about it. Sits on the
// character's root; the skins hang under m_SkinParent, a transform of the character set in the
// template.
class CharacterSkinHandler : public engine::Component {
public:
    static void Describe(engine::FieldList<CharacterSkinHandler>& fields);

    // The attached skin; null before the first SetSkin or once that skin was destroyed.
    CharacterSkin* CurrentSkin() const { return m_CurrentSkin.Get(); }

    // Attaches skin, in this order: it becomes CurrentSkin and is given the motor; it goes under
    // m_SkinParent as its first child, at the pose relative to the parent that it had in the world
    // when handed over (a pooled skin arrives at its template's local pose, a new copy at its
    // template's pose); the animation bridge is rebuilt for its controller; OnCharacterSkinChanged
    // carries it, scoped to the character's scene object. A skin attached before is not taken off.
    void SetSkin(CharacterSkin* skin);

protected:
    void OnCreate() override;

private:
    engine::WeakHandle<CharacterSkin> m_CurrentSkin;
    engine::Transform* m_SkinParent = nullptr;
    chase::AnimatorMonitor* m_AnimatorMonitor = nullptr;
    chase::CharacterLocomotion* m_CharacterLocomotion = nullptr;
};

} // namespace chase
