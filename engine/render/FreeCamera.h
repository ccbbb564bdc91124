#pragma once

#include "engine/core/Component.h"

#include <string_view>

namespace engine {

template <typename T>
class FieldList;

// A debug fly-through camera for looking at the map and the characters. Put it on the scene
// object of a Camera. Every frame (in unscaled time, so it flies while the game is paused):
// - looks with the mouse while the right button is held (the mouse is captured meanwhile) and
//   with the right stick, through the "Mouse X" / "Mouse Y" axes;
// - flies along its own axes with "Horizontal" / "Vertical" (WASD, arrows, left stick), down with
//   Q and up with E, MoveSpeed m/s, times FastMultiplier while "Run" is held;
// - the mouse wheel scales MoveSpeed by 1.2 per notch.
class FreeCamera : public Component {
public:
    // The settings data may give (see RenderTypes.cpp).
    static void Describe(FieldList<FreeCamera>& fields);

    std::string_view TypeName() const override { return "FreeCamera"; }

    float MoveSpeed() const { return m_MoveSpeed; }
    void SetMoveSpeed(float metresPerSecond);
    float FastMultiplier() const { return m_FastMultiplier; }
    void SetFastMultiplier(float factor);
    float Yaw() const { return m_Yaw; }
    float Pitch() const { return m_Pitch; }
    // While set, the camera flies only while the right button is held, so that the movement keys
    // can steer a character the rest of the time.
    bool FlyOnlyWhileLooking() const { return m_FlyOnlyWhileLooking; }
    void SetFlyOnlyWhileLooking(bool onlyWhileLooking) { m_FlyOnlyWhileLooking = onlyWhileLooking; }

protected:
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    void UpdateCapture();
    void Look();
    void Fly();

    float m_MoveSpeed = 8.0f;
    float m_FastMultiplier = 4.0f;
    // Degrees; positive pitch looks down.
    float m_Yaw = 0.0f;
    float m_Pitch = 0.0f;
    bool m_CapturedMouse = false;
    bool m_FlyOnlyWhileLooking = false;
};

} // namespace engine
