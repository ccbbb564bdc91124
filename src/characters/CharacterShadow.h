#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string_view>
#include <vector>

namespace engine {
class GroundDecal;
class SceneObject;
} // namespace engine

namespace chase {

class BaseCharacter;
class CharacterSkin;

// Lays the character's ground decals (its shadow; the local player's ring) on the ground under
// its body, each frame after everything has moved: below the hips of the skin it wears, so that a
// ragdoll's shadow stays with the body, and at the height of the floor there. A character that
// stands on the ground needs no query (its feet are on the floor); one in the air or lying dead
// looks for the floor below with one ray, and its shadow fades with the height. While nothing
// draws decals (GroundDecal::AnyDrawn) the marks are left where they are.
//
// On the character's root; the decals are on it or its children.
class CharacterShadow : public engine::Component {
public:
    std::string_view TypeName() const override { return "CharacterShadow"; }

    // How far below the body the floor is looked for (m); higher up, the decals fade out.
    static constexpr float ProbeLength = 30.0f;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnLateUpdate() override;

private:
    // The hips of the skin worn now (the character's root without one).
    engine::SceneObject* Hips();

    BaseCharacter* m_Character = nullptr;
    std::vector<engine::GroundDecal*> m_Decals;
    engine::WeakHandle<CharacterSkin> m_Skin;
    engine::WeakHandle<engine::SceneObject> m_Hips;
};

} // namespace chase
