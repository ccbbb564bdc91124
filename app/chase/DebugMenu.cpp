/*
 * Builds two groups of buttons, start and end, and shows them according to the game's events. A
 * press only asks the game manager to start or close a game; the groups change when the events
 * come back, with OnMatchWillStart hiding both, OnGameFinished showing the end group and
 * OnMatchEnded returning to the start group. The finish type is kept between the last two so that
 * the back button can report the matching result.
 */
#include "app/chase/DebugMenu.h"

#include "src/core/EventHandler.h"
#include "src/game/Events.h"
#include "src/game/GameManager.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeCamera.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIRect.h"

namespace chase {

namespace {

using engine::Callback;

// During a game the movement keys steer the player; the debug camera flies only while looking.
void SetCameraFlight(bool onlyWhileLooking)
{
    // Does nothing unless the main camera's object also carries a FreeCamera, so the menu can call
    // it whichever camera is in use.
    if (engine::Camera* camera = engine::Camera::Main()) {
        if (auto* freeCamera = camera->GetSceneObject().GetComponent<engine::FreeCamera>()) {
            freeCamera->SetFlyOnlyWhileLooking(onlyWhileLooking);
        }
    }
}

// The group fills its parent, so buttons centred in it are centred in the parent's whole area, and
// switching the group's active state shows or hides its buttons together.
engine::SceneObject* MakeGroup(engine::Transform& parent, std::string_view name)
{
    engine::SceneObject* group = engine::SceneObject::Create(std::string(name), &parent);
    group->AddComponent<engine::UIRect>()->SetAnchorPreset(engine::UIAnchor::StretchAll);
    return group;
}

} // namespace

void DebugMenu::OnCreate()
{
    GetSceneObject().AddComponent<engine::UIRect>()->SetAnchorPreset(engine::UIAnchor::StretchAll);
    m_Start = MakeGroup(GetTransform(), "Start");
    m_End = MakeGroup(GetTransform(), "End");

    // The two centres are 180 units apart and each button is 130 high, which leaves a gap of 50
    // between them.
    engine::UIButton* survivor = MakeButton(m_Start->GetTransform(), "Play as survivor", 90.0f);
    survivor->OnClick.AddListener(Callback<void()>::Bind<&DebugMenu::OnPlaySurvivor>(this));
    engine::UIButton* hunter = MakeButton(m_Start->GetTransform(), "Play as hunter", -90.0f);
    hunter->OnClick.AddListener(Callback<void()>::Bind<&DebugMenu::OnPlayHunter>(this));
    engine::UIButton* back = MakeButton(m_End->GetTransform(), "Back to menu", 0.0f);
    back->OnClick.AddListener(Callback<void()>::Bind<&DebugMenu::OnBackToMenu>(this));
    m_End->SetActive(false);

    EventHandler::Subscribe(Events::OnMatchWillStart, Callback<void()>::Bind<&DebugMenu::OnMatchWillStart>(this));
    EventHandler::Subscribe(Events::OnGameFinished, Callback<void(GameFinish)>::Bind<&DebugMenu::OnGameFinished>(this));
    EventHandler::Subscribe(Events::OnMatchEnded, Callback<void()>::Bind<&DebugMenu::OnMatchEnded>(this));
}

void DebugMenu::OnDestroy()
{
    // Each callback is bound to the same method and object as in OnCreate, which is what
    // identifies the subscription to remove. A new subscription there needs its counterpart here,
    // or the event would keep pointing at a destroyed menu.
    EventHandler::Unsubscribe(Events::OnMatchWillStart, Callback<void()>::Bind<&DebugMenu::OnMatchWillStart>(this));
    EventHandler::Unsubscribe(Events::OnGameFinished,
                              Callback<void(GameFinish)>::Bind<&DebugMenu::OnGameFinished>(this));
    EventHandler::Unsubscribe(Events::OnMatchEnded, Callback<void()>::Bind<&DebugMenu::OnMatchEnded>(this));
}

engine::UIButton* DebugMenu::MakeButton(engine::Transform& parent, std::string_view label, float y)
{
    engine::SceneObject* object = engine::SceneObject::Create(std::string(label), &parent);
    auto* rect = object->AddComponent<engine::UIRect>();
    rect->SetAnchorPreset(engine::UIAnchor::Center);
    rect->SetAnchoredPosition({0.0f, y});
    rect->SetSizeDelta({520.0f, 130.0f});
    auto* button = object->AddComponent<engine::UIButton>();
    button->SetLabel(label);
    button->SetLabelFontSize(48.0f);
    return button;
}

void DebugMenu::OnPlaySurvivor()
{
    if (GameManager* manager = GameManager::Instance()) {
        manager->StartGame(false);
    }
}

void DebugMenu::OnPlayHunter()
{
    if (GameManager* manager = GameManager::Instance()) {
        manager->StartGame(true);
    }
}

void DebugMenu::OnBackToMenu()
{
    GameManager* manager = GameManager::Instance();
    if (manager == nullptr) {
        return;
    }
    // An empty m_Finish does not equal Win, so it takes the losing branch like any other result.
    if (m_Finish == GameFinish::Win) {
        manager->OnPlayerWin();
    } else {
        manager->OnPlayerLose();
    }
}

void DebugMenu::ShowStart(bool show) { m_Start->SetActive(show); }

void DebugMenu::OnMatchWillStart()
{
    SetCameraFlight(true);
    ShowStart(false);
    m_End->SetActive(false);
}

void DebugMenu::OnGameFinished(GameFinish type)
{
    m_Finish = type;
    m_End->SetActive(true);
}

void DebugMenu::OnMatchEnded()
{
    SetCameraFlight(false);
    // Cleared so that one game's result cannot be reported for the next.
    m_Finish.reset();
    m_End->SetActive(false);
    ShowStart(true);
}

} // namespace chase
