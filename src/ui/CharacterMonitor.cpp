/*
 * Hands the spawned local character to HUD parts and switches an input element's scene object by
 * that character's side. The base subscribes to the spawn event; the element overrides the attach
 * handler, drops the previous character's listener, adds its own and refreshes at once. Hiding
 * does not remove the side listener, so a hidden element can show itself again.
 */
#include "src/ui/CharacterMonitor.h"

#include "src/characters/BaseCharacter.h"
#include "src/core/EventHandler.h"
#include "src/game/CharacterEvents.h"
#include "src/game/Events.h"

#include "engine/assets/FieldList.h"
#include "engine/core/SceneObject.h"

namespace chase {

namespace {

using engine::Callback;

Callback<void(BaseCharacter*)> AttachListener(CharacterMonitor* monitor)
{
    // The bound method is virtual, so a subclass's override receives the spawned character.
    return Callback<void(BaseCharacter*)>::Bind<&CharacterMonitor::OnAttachCharacter>(monitor);
}

Callback<void(bool)> SideListener(UIInputElement* element)
{
    return Callback<void(bool)>::Bind<&UIInputElement::Refresh>(element);
}

} // namespace

void CharacterMonitor::OnCreate() { EventHandler::Subscribe(CharacterEvents::OnLocalCharacterSpawned, AttachListener(this)); }

void CharacterMonitor::OnDestroy()
{
    EventHandler::Unsubscribe(CharacterEvents::OnLocalCharacterSpawned, AttachListener(this));
}

void CharacterMonitor::OnAttachCharacter(BaseCharacter* character) { m_Character = character; }

void UIInputElement::Describe(engine::FieldList<UIInputElement>& fields)
{
    fields.Add("m_IsEnemyPanel", &UIInputElement::m_IsEnemyPanel);
}

void UIInputElement::OnCreate()
{
    CharacterMonitor::OnCreate();
    EventHandler::Subscribe(Events::OnMatchEnded, Callback<void()>::Bind<&UIInputElement::OnMatchEnded>(this));
}

void UIInputElement::OnAttachCharacter(BaseCharacter* character)
{
    if (character == nullptr) {
        return;
    }
    // Detach needs the old handle, so it runs before m_Character is replaced; otherwise the old
    // character would keep calling Refresh.
    Detach();
    m_Character = character;
    EventHandler::Subscribe(character, CharacterEvents::OnCharacterIsEnemyChanged, SideListener(this));
    // The side the character already has is applied here, without waiting for an event.
    Refresh(character->IsEnemy);
}

void UIInputElement::Refresh(bool isEnemy) { GetSceneObject().SetActive(isEnemy == m_IsEnemyPanel); }

void UIInputElement::OnMatchEnded() { Detach(); }

void UIInputElement::Detach()
{
    if (BaseCharacter* character = m_Character.Get()) {
        EventHandler::Unsubscribe(character, CharacterEvents::OnCharacterIsEnemyChanged, SideListener(this));
    }
    m_Character = nullptr;
}

void UIInputElement::OnDestroy()
{
    CharacterMonitor::OnDestroy();
    EventHandler::Unsubscribe(Events::OnMatchEnded, Callback<void()>::Bind<&UIInputElement::OnMatchEnded>(this));
    Detach();
}

} // namespace chase
