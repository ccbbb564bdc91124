#include "app/chase/DebugCameraSwitch.h"

#include "src/core/EventHandler.h"
#include "src/game/Events.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/FreeCamera.h"

namespace chase {

namespace {

using engine::Callback;

void SetCameraFlight(bool onlyWhileLooking)
{
    if (engine::Camera* camera = engine::Camera::Main()) {
        if (auto* freeCamera = camera->GetSceneObject().GetComponent<engine::FreeCamera>()) {
            freeCamera->SetFlyOnlyWhileLooking(onlyWhileLooking);
        }
    }
}

} // namespace

void DebugCameraSwitch::OnCreate()
{
    EventHandler::Subscribe(Events::OnMatchWillStart, Callback<void()>::Bind<&DebugCameraSwitch::OnMatchWillStart>(this));
    EventHandler::Subscribe(Events::OnMatchEnded, Callback<void()>::Bind<&DebugCameraSwitch::OnMatchEnded>(this));
}

void DebugCameraSwitch::OnDestroy()
{
    EventHandler::Unsubscribe(Events::OnMatchWillStart,
                              Callback<void()>::Bind<&DebugCameraSwitch::OnMatchWillStart>(this));
    EventHandler::Unsubscribe(Events::OnMatchEnded, Callback<void()>::Bind<&DebugCameraSwitch::OnMatchEnded>(this));
}

void DebugCameraSwitch::OnMatchWillStart() { SetCameraFlight(true); }

void DebugCameraSwitch::OnMatchEnded() { SetCameraFlight(false); }

} // namespace chase
