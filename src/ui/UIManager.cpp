/*
 * Swaps the two HUD panels as matches come and go. OnCreate subscribes the two handlers to the
 * match events, and each handler records the state in m_InMatch before it turns one panel on and
 * the other off. OnStart reads that flag to settle the input panel's first state. OnDestroy builds
 * the same bindings again to unsubscribe.
 */
#include "src/ui/UIManager.h"

#include "src/core/EventHandler.h"
#include "src/game/Events.h"

#include "engine/assets/FieldList.h"
#include "engine/core/SceneObject.h"

namespace chase {

namespace {

using engine::Callback;

// An empty handle is skipped, so a scene that assigns only one of the panels still has that one
// switched.
void SetActive(const engine::WeakHandle<engine::SceneObject>& object, bool active)
{
    if (engine::SceneObject* target = object.Get()) {
        target->SetActive(active);
    }
}

} // namespace

void UIManager::Describe(engine::FieldList<UIManager>& fields)
{
    fields.Add("m_Menu", &UIManager::m_Menu);
    fields.Add("m_Input", &UIManager::m_Input);
}

void UIManager::OnCreate()
{
    Singleton<UIManager>::OnCreate();
    EventHandler::Subscribe(Events::OnMatchWillStart, Callback<void()>::Bind<&UIManager::OnMatchWillStart>(this));
    EventHandler::Subscribe(Events::OnMatchEnded, Callback<void()>::Bind<&UIManager::OnMatchEnded>(this));
}

// A game started before the HUD's first frame (from the command line) keeps its input panel.
void UIManager::OnStart()
{
    if (!m_InMatch) {
        SetActive(m_Input, false);
    }
}

void UIManager::OnDestroy()
{
    Singleton<UIManager>::OnDestroy();
    EventHandler::Unsubscribe(Events::OnMatchWillStart, Callback<void()>::Bind<&UIManager::OnMatchWillStart>(this));
    EventHandler::Unsubscribe(Events::OnMatchEnded, Callback<void()>::Bind<&UIManager::OnMatchEnded>(this));
}

void UIManager::OnMatchWillStart()
{
    m_InMatch = true;
    SetActive(m_Menu, false);
    SetActive(m_Input, true);
}

void UIManager::OnMatchEnded()
{
    m_InMatch = false;
    SetActive(m_Menu, true);
    SetActive(m_Input, false);
}

} // namespace chase
