#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class SceneObject;
} // namespace engine

namespace chase {

// The debug free camera, for looking at the map and the characters from anywhere: never part of
// a normal game, it is switched on and off with F9 (or starts on with --debug-camera). While on,
// it draws the scene in place of the game's camera, from where that camera was; the game's camera
// keeps following the player meanwhile, so switching back shows the game as it went on. During a
// game it flies only while looking (right mouse button), so the movement keys still steer the
// player.
class DebugCameraSwitch : public engine::Component {
public:
    // The key's usage id (F9).
    static constexpr int ToggleKey = 66;

    std::string_view TypeName() const override { return "DebugCameraSwitch"; }

    bool IsOn() const { return m_DebugCamera.Get() != nullptr; }
    void SetOn(bool on);

protected:
    void OnUpdate() override;
    void OnDestroy() override;

private:
    engine::WeakHandle<engine::SceneObject> m_DebugCamera;
    engine::WeakHandle<engine::Camera> m_GameCamera;
};

} // namespace chase
