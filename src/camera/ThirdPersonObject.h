#pragma once

#include "engine/core/Component.h"

namespace engine {
class MeshRenderer;
class SceneObject;
} // namespace engine

namespace chase {

// A body mesh that would block the first-person view: it hides its scene object while its
// character is seen in first person and shows it again in third person. It listens for
// "OnPerspectiveChanged" on its character, taken as the top-most object above it when created.
//
// Skins hang under another character each time the pool hands them out, so the skin calls
// FollowCharacter when it is put on (and with null when it is put away); the mesh then listens to
// that character, or to none, and is shown.
class ThirdPersonObject : public engine::Component {
public:
    std::string_view TypeName() const override { return "ThirdPersonObject"; }

    // Listener of "OnPerspectiveChanged": the mesh's object is inactive in first person.
    void OnChangePerspectives(bool firstPersonPerspective);
    // Listens to `character` from now on (null: to none), and shows the mesh.
    void FollowCharacter(engine::SceneObject* character);
    // FollowCharacter on every ThirdPersonObject at or below `root`, shown or hidden.
    static void FollowCharacterAll(engine::SceneObject& root, engine::SceneObject* character);

    engine::MeshRenderer* Renderer() const { return m_SkinnedMeshRenderer; }
    engine::SceneObject* CharacterObject() const { return m_CharacterObject.Get(); }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Listen(bool listen);

    engine::MeshRenderer* m_SkinnedMeshRenderer = nullptr;
    engine::WeakHandle<engine::SceneObject> m_CharacterObject;
};

} // namespace chase
