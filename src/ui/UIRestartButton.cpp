/*
 * Connects the menu and in-match buttons to GameManager and shows its start problem as text. Both
 * button classes find their UIButton through Listen at creation and keep the pointer it returns,
 * so that OnDestroy can take the same binding off. Clicks go straight to the manager, while the
 * problem text comes the other way and is polled on each update.
 */
#include "src/ui/UIRestartButton.h"

#include "src/game/GameManager.h"

#include "engine/assets/FieldList.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIText.h"

#include <string>

namespace chase {

namespace {

using engine::Callback;

// The button on the same scene object, with the click listener added.
engine::UIButton* Listen(engine::Component& owner, const char* type, const Callback<void()>& listener)
{
    auto* button = owner.GetComponent<engine::UIButton>();
    // The listener is added only once the button is found, so a null result tells OnDestroy that
    // there is nothing to remove.
    if (button == nullptr) {
        engine::Log::Error("{} on '{}' needs a UIButton on the same object", type,
                           owner.GetSceneObject().Name());
        return nullptr;
    }
    button->OnClick.AddListener(listener);
    return button;
}

} // namespace

void UIRestartButton::OnCreate() { m_Button = Listen(*this, "UIRestartButton", Callback<void()>::Bind<&UIRestartButton::OnClick>(this)); }

void UIRestartButton::OnDestroy()
{
    if (m_Button != nullptr) {
        m_Button->OnClick.RemoveListener(Callback<void()>::Bind<&UIRestartButton::OnClick>(this));
    }
}

void UIRestartButton::OnClick()
{
    GameManager* manager = GameManager::Instance();
    if (manager != nullptr && manager->CurrentMatch() != nullptr) {
        manager->OnPlayerLose();
    }
}

void UIStartGameButton::Describe(engine::FieldList<UIStartGameButton>& fields)
{
    fields.Add("m_IsEnemy", &UIStartGameButton::m_IsEnemy);
}

void UIStartGameButton::OnCreate()
{
    m_Button = Listen(*this, "UIStartGameButton", Callback<void()>::Bind<&UIStartGameButton::OnClick>(this));
}

void UIStartGameButton::OnDestroy()
{
    if (m_Button != nullptr) {
        m_Button->OnClick.RemoveListener(Callback<void()>::Bind<&UIStartGameButton::OnClick>(this));
    }
}

void UIStartGameButton::OnClick()
{
    if (GameManager* manager = GameManager::Instance()) {
        // The side comes from the described field, so one class serves the buttons of both sides.
        manager->StartGame(m_IsEnemy);
    }
}

void UIStartProblem::OnCreate()
{
    m_Text = GetComponent<engine::UIText>();
    if (m_Text == nullptr) {
        engine::Log::Error("UIStartProblem on '{}' needs a UIText on the same object", GetSceneObject().Name());
    }
}

void UIStartProblem::OnUpdate()
{
    const GameManager* manager = GameManager::Instance();
    static const std::string none;
    const std::string& problem = manager != nullptr ? manager->StartProblem() : none;
    // The text is compared first, so that SetText runs only on updates where the message has
    // changed.
    if (m_Text != nullptr && m_Text->Text() != problem) {
        m_Text->SetText(problem);
    }
}

} // namespace chase
