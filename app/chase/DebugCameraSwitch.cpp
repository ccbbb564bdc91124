/*
 * Swaps the game's camera for a free-flying one and back, holding both through weak handles. The
 * handle to the debug object is itself the on/off state, so there is no separate flag to keep in
 * step. OnUpdate toggles through SetOn and then refreshes the flight rule, as a match can begin or
 * end while the free camera is on.
 */
#include "app/chase/DebugCameraSwitch.h"

#include "src/game/GameManager.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeCamera.h"

namespace chase {

void DebugCameraSwitch::SetOn(bool on)
{
    if (on == IsOn()) {
        return;
    }
    if (!on) {
        engine::SceneObject::Destroy(m_DebugCamera.Get());
        m_DebugCamera.Reset();
        if (engine::Camera* game = m_GameCamera.Get()) {
            game->SetEnabled(true);
        }
        m_GameCamera.Reset();
        return;
    }
    // Looked up before the debug camera is added, so that the new camera cannot be the one found.
    engine::Camera* game = engine::Camera::Main();
    engine::SceneObject* debug = engine::SceneObject::Create("[Debug] Free camera", nullptr, false);
    debug->SetSurvivesSceneLoads(true);
    if (game != nullptr) {
        debug->GetTransform().SetPositionAndRotation(game->GetTransform().Position(), game->GetTransform().Rotation());
        game->SetEnabled(false);
    }
    auto* camera = debug->AddComponent<engine::Camera>();
    if (game != nullptr) {
        camera->SetFieldOfView(game->FieldOfView());
        camera->SetBackgroundColor(game->BackgroundColor());
    }
    debug->AddComponent<engine::FreeCamera>();
    debug->SetActive(true);
    m_DebugCamera = debug;
    m_GameCamera = game;
}

void DebugCameraSwitch::OnUpdate()
{
    if (engine::Input::GetKeyDown(ToggleKey)) {
        SetOn(!IsOn());
    }
    if (engine::SceneObject* debug = m_DebugCamera.Get()) {
        const GameManager* manager = GameManager::Existing();
        debug->GetComponent<engine::FreeCamera>()->SetFlyOnlyWhileLooking(manager != nullptr &&
                                                                         manager->CurrentMatch() != nullptr);
    }
}

// The debug object outlives scene loads, so it is removed here explicitly.
void DebugCameraSwitch::OnDestroy() { SetOn(false); }

} // namespace chase
