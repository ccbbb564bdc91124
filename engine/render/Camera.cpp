/*
 * Keeps the list of enabled cameras, guards the projection settings and maps world points to
 * screen points. Enabling and disabling a camera edits the shared list, and Main reads its front.
 * The setters log and ignore bad values, so near stays positive and below a finite far.
 */
#include "engine/render/Camera.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/GlmConvert.h"
#include "engine/render/RenderMatrices.h"

#include <glm/vec4.hpp>

#include <cmath>

#include <algorithm>

namespace engine {

namespace {

std::vector<Camera*>& EnabledCameras()
{
    static std::vector<Camera*> cameras;
    return cameras;
}

} // namespace

Camera* Camera::Main()
{
    const std::vector<Camera*>& cameras = EnabledCameras();
    return cameras.empty() ? nullptr : cameras.front();
}

void Camera::OnEnable() { EnabledCameras().push_back(this); }
// The list holds plain pointers, so a camera must leave it before it is destroyed. One enabled
// again joins at the back.
void Camera::OnDisable() { std::erase(EnabledCameras(), this); }

void Camera::SetFieldOfView(float degrees)
{
    if (!(degrees > 0.0f && degrees < 180.0f)) {
        Log::Error("Camera.SetFieldOfView: {} degrees is outside (0, 180)", degrees);
        return;
    }
    m_FieldOfView = degrees;
}

void Camera::SetNearClipPlane(float metres)
{
    // Checked against the current far plane: to go from 0.1 and 1000 to 2000 and 5000, set the far
    // plane first.
    if (!(metres > 0.0f && metres < m_FarClipPlane)) {
        Log::Error("Camera.SetNearClipPlane: {} m must be positive and less than the far plane ({} m)", metres,
                   m_FarClipPlane);
        return;
    }
    m_NearClipPlane = metres;
}

void Camera::SetFarClipPlane(float metres)
{
    if (!(metres > m_NearClipPlane) || !std::isfinite(metres)) {
        Log::Error("Camera.SetFarClipPlane: {} m must be finite and beyond the near plane ({} m)", metres,
                   m_NearClipPlane);
        return;
    }
    m_FarClipPlane = metres;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& worldPoint, Vector2 screenSize) const
{
    if (!(screenSize.x > 0.0f && screenSize.y > 0.0f)) {
        Log::Error("Camera.WorldToScreenPoint: the screen size must be positive, not {}", screenSize);
        return {};
    }
    const Transform& transform = GetTransform();
    const float depth = Vector3::Dot(worldPoint - transform.Position(), transform.Forward());
    // Written negated so that NaN is caught too; returning here also keeps such points away from
    // the division by clip.w.
    if (!(depth > 0.0f)) {
        return {0.0f, 0.0f, std::isnan(depth) ? 0.0f : depth};
    }
    const glm::vec4 clip = ViewProjectionMatrix(*this, screenSize.x / screenSize.y) * glm::vec4(ToGlm(worldPoint), 1.0f);
    const float ndcX = clip.x / clip.w;
    const float ndcY = clip.y / clip.w;
    // Maps -1..1 to 0..size: on an 800 wide screen, ndcX 0.5 gives 0.75 * 800 = 600.
    return {(ndcX * 0.5f + 0.5f) * screenSize.x, (ndcY * 0.5f + 0.5f) * screenSize.y, depth};
}

} // namespace engine
