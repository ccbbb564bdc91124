#include "src/ui/NpcNickname.h"

#include "src/characters/BaseCharacter.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"

#include "engine/assets/FieldList.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIWorldText.h"

namespace chase {

namespace {
using engine::Callback;
using engine::Vector3;
} // namespace

void NpcNickname::Describe(engine::FieldList<NpcNickname>& fields)
{
    fields.Add("m_Text", &NpcNickname::m_Text);
    fields.Add("m_Character", &NpcNickname::m_Character);
}

void NpcNickname::OnCreate()
{
    m_Camera = engine::Camera::Main();
    if (BaseCharacter* character = m_Character.Get()) {
        m_SubscribedObject = &character->GetSceneObject();
        EventHandler::Subscribe(&character->GetSceneObject(), CharacterEvents::OnCharacterDeath,
                                Callback<void(Vector3, Vector3)>::Bind<&NpcNickname::OnCharacterDeath>(this));
        EventHandler::Subscribe(&character->GetSceneObject(), CharacterEvents::OnCharacterRevive,
                                Callback<void()>::Bind<&NpcNickname::OnCharacterRevive>(this));
    }
}

void NpcNickname::OnDestroy()
{
    // When the character is destroyed its own components go first, so the character may read
    // as gone while its scene object, the key, is still there: the entries are removed then too.
    if (const engine::SceneObject* key = m_SubscribedObject.Get()) {
        EventHandler::Unsubscribe(key, CharacterEvents::OnCharacterDeath,
                                  Callback<void(Vector3, Vector3)>::Bind<&NpcNickname::OnCharacterDeath>(this));
        EventHandler::Unsubscribe(key, CharacterEvents::OnCharacterRevive,
                                  Callback<void()>::Bind<&NpcNickname::OnCharacterRevive>(this));
    }
    m_SubscribedObject.Reset();
}

void NpcNickname::OnStart()
{
    if (m_Text != nullptr && m_Character.Get() != nullptr) {
        m_Text->SetText(m_Character->Nickname);
    }
}

void NpcNickname::OnEnable() { Refresh(); }

void NpcNickname::Refresh()
{
    const BaseCharacter* character = m_Character.Get();
    SetLabelActive(character != nullptr && !character->IsEnemy);
}

void NpcNickname::OnCharacterDeath(Vector3 /*position*/, Vector3 /*force*/) { SetLabelActive(false); }

// Activating the label runs OnEnable, whose Refresh hides it again for an enemy.
void NpcNickname::OnCharacterRevive() { SetLabelActive(true); }

void NpcNickname::SetLabelActive(bool active) { GetSceneObject().SetActive(active); }

void NpcNickname::OnUpdate()
{
    const engine::Camera* camera = m_Camera.Get();
    if (camera == nullptr) {
        return;
    }
    engine::Transform& transform = GetTransform();
    const Vector3 position = transform.Position();
    const Vector3 cameraPosition = camera->GetTransform().Position();
    // The camera's point at the label's own height: the label turns about the vertical only.
    const Vector3 toCamera(cameraPosition.x - position.x, 0.0f, cameraPosition.z - position.z);
    if (toCamera.SqrMagnitude() < engine::Mathf::Epsilon) {
        return;
    }
    transform.SetRotation(engine::Quaternion::LookRotation(toCamera, Vector3::Up()));
}

} // namespace chase
