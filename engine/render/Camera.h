#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Color.h"

#include <string_view>
#include <vector>

namespace engine {

template <typename T>
class FieldList;

// The eye the renderer draws from: a perspective projection placed at its scene object's
// position, looking along its forward axis (+z) with its up axis (+y) up. The object's scale is
// ignored. Screen points have their origin at the bottom-left corner, y up.
class Camera : public Component {
public:
    // The settings data may give (see RenderTypes.cpp).
    static void Describe(FieldList<Camera>& fields);

    std::string_view TypeName() const override { return "Camera"; }

    // The camera the scene is drawn from: the first camera enabled on an active object, in the
    // order they were enabled; null when there is none.
    static Camera* Main();

    // Vertical field of view (degrees), in (0, 180).
    float FieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees);
    // Distance (m) of the near clipping plane; positive and less than the far plane.
    float NearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float metres);
    // Distance (m) of the far clipping plane; greater than the near plane.
    float FarClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float metres);
    // What the screen is cleared to; distance fog fades to it too.
    const Color& BackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(const Color& color) { m_BackgroundColor = color; }
    // The sky overhead: the background shades from BackgroundColor at the horizon to this colour
    // straight up. A transparent colour (the default) keeps the background plain.
    const Color& SkyColor() const { return m_SkyColor; }
    void SetSkyColor(const Color& color) { m_SkyColor = color; }

    // The camera's matrices are the renderer's business: see RenderMatrices.h.

    // Where a world point appears on a screen of the given size (points): x and y from the
    // bottom-left corner, z the distance (m) in front of the camera along its forward axis. A z
    // of 0 or less means the point is beside or behind the camera, and x, y are then 0.
    Vector3 WorldToScreenPoint(const Vector3& worldPoint, Vector2 screenSize) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_FieldOfView = 60.0f;
    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 1000.0f;
    Color m_BackgroundColor{0.53f, 0.66f, 0.80f};
    Color m_SkyColor{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace engine
