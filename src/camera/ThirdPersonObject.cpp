/*
 * Switches its own scene object on and off with the perspective event of the character it follows.
 * The character is held by a weak handle, and Listen adds or removes the listener on whatever that
 * handle points to. Moving to another character therefore has to unsubscribe before the handle
 * changes.
 */
#include "src/camera/ThirdPersonObject.h"

#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"

#include "engine/core/SceneObject.h"
#include "engine/render/MeshRenderer.h"

#include <vector>

namespace chase {

namespace {

using PerspectiveAction = engine::Callback<void(bool)>;

} // namespace

void ThirdPersonObject::OnCreate()
{
    m_SkinnedMeshRenderer = GetComponent<engine::MeshRenderer>();
    m_CharacterObject = &GetTransform().Root().GetSceneObject();
    Listen(true);
}

void ThirdPersonObject::OnDestroy() { Listen(false); }

void ThirdPersonObject::Listen(bool listen)
{
    // With no character, or one that is gone, there is nothing to subscribe to or remove from.
    const engine::SceneObject* character = m_CharacterObject.Get();
    if (character == nullptr) {
        return;
    }
    const auto action = PerspectiveAction::Bind<&ThirdPersonObject::OnChangePerspectives>(this);
    if (listen) {
        EventHandler::Subscribe(character, CharacterEvents::OnPerspectiveChanged, action);
    } else {
        EventHandler::Unsubscribe(character, CharacterEvents::OnPerspectiveChanged, action);
    }
}

void ThirdPersonObject::OnChangePerspectives(bool firstPersonPerspective)
{
    if (GetSceneObject().IsDestroying()) {
        return;
    }
    GetSceneObject().SetActive(!firstPersonPerspective);
}

void ThirdPersonObject::FollowCharacter(engine::SceneObject* character)
{
    if (m_CharacterObject.Get() != character) {
        // Listen reads the handle, so the old character must be left before the new one is stored.
        Listen(false);
        m_CharacterObject = character;
        Listen(true);
    }
    // Shown even when the character is unchanged or null; the next perspective event may hide it
    // again.
    if (!GetSceneObject().IsDestroying()) {
        GetSceneObject().SetActive(true);
    }
}

void ThirdPersonObject::FollowCharacterAll(engine::SceneObject& root, engine::SceneObject* character)
{
    // One list for every call, so that a skin put on costs no allocation; a call from inside
    // another (a mesh shown that puts a skin on) takes a list of its own.
    static std::vector<ThirdPersonObject*> shared;
    static bool sharedInUse = false;
    std::vector<ThirdPersonObject*> own;
    // Only the call that took the shared list clears the flag. A nested call sees it set, uses its
    // own list and leaves the flag alone, so the outer loop's list is not cleared under it.
    const bool useShared = !sharedInUse;
    std::vector<ThirdPersonObject*>& meshes = useShared ? shared : own;
    sharedInUse = true;
    meshes.clear();
    // True includes inactive objects, so meshes hidden by first person are found too.
    root.GetComponentsInChildren(meshes, true);
    for (ThirdPersonObject* mesh : meshes) {
        mesh->FollowCharacter(character);
    }
    if (useShared) {
        meshes.clear();
        sharedInUse = false;
    }
}

} // namespace chase
