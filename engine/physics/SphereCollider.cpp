/*
 * Gives Bullet a sphere built from a radius and the object's scale. A setter that refuses its
 * argument leaves the old value and does not call ShapeChanged. BuildShape and ShapeVolume both
 * take their radius from ScaledRadius, so the shape and its volume agree.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace engine {

void SphereCollider::SetCenter(const Vector3& center)
{
    if (!center.IsFinite()) {
        Log::Error("SphereCollider.SetCenter: {} on '{}' is not a point", center, GetSceneObject().Name());
        return;
    }
    m_Center = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius)
{
    // Written as a negated comparison so that NaN is refused too; isfinite then catches positive
    // infinity.
    if (!(radius > 0.0f) || !std::isfinite(radius)) {
        Log::Error("SphereCollider.SetRadius: {} on '{}' is not a radius (more than 0 m)", radius,
                   GetSceneObject().Name());
        return;
    }
    m_Radius = radius;
    ShapeChanged();
}

float SphereCollider::ScaledRadius(const Vector3& scale) const
{
    return m_Radius * std::max({scale.x, scale.y, scale.z});
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vector3& scale) const
{
    const float radius = ScaledRadius(scale);
    // A scale of zero gives a null shape, not a sphere without size.
    if (!(radius > 0.0f)) {
        return nullptr;
    }
    return std::make_unique<btSphereShape>(radius);
}

float SphereCollider::ShapeVolume(const Vector3& scale) const
{
    const float radius = ScaledRadius(scale);
    return 4.0f / 3.0f * Mathf::Pi * radius * radius * radius;
}

} // namespace engine
