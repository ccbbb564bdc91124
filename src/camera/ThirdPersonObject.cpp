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
        Listen(false);
        m_CharacterObject = character;
        Listen(true);
    }
    if (!GetSceneObject().IsDestroying()) {
        GetSceneObject().SetActive(true);
    }
}

void ThirdPersonObject::FollowCharacterAll(engine::SceneObject& root, engine::SceneObject* character)
{
    std::vector<ThirdPersonObject*> meshes;
    root.GetComponentsInChildren(meshes, true);
    for (ThirdPersonObject* mesh : meshes) {
        mesh->FollowCharacter(character);
    }
}

} // namespace chase
