/*
 * Keeps a capsule's centre, radius, height and axis, and turns them into a Bullet shape and a
 * volume at a given scale. The setters for numbers log and drop unusable values, leaving the old
 * ones in place; an accepted change ends in ShapeChanged, which marks the shape for rebuilding if
 * the collider is in a world. BuildShape and ShapeVolume both start from ScaledSize, so the
 * collision shape and the mass weighting agree on the size.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace engine {

void CapsuleCollider::SetCenter(const Vector3& center)
{
    if (!center.IsFinite()) {
        Log::Error("CapsuleCollider.SetCenter: {} on '{}' is not a point", center, GetSceneObject().Name());
        return;
    }
    m_Center = center;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius)
{
    // The negated comparison turns away NaN along with zero and negatives; infinity passes it and
    // needs the second test.
    if (!(radius > 0.0f) || !std::isfinite(radius)) {
        Log::Error("CapsuleCollider.SetRadius: {} on '{}' is not a radius (more than 0 m)", radius,
                   GetSceneObject().Name());
        return;
    }
    m_Radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height)
{
    if (!(height >= 0.0f) || !std::isfinite(height)) {
        Log::Error("CapsuleCollider.SetHeight: {} on '{}' is not a height (0 m or more)", height,
                   GetSceneObject().Name());
        return;
    }
    m_Height = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(Axis direction)
{
    m_Direction = direction;
    ShapeChanged();
}

void CapsuleCollider::ScaledSize(const Vector3& scale, float& radius, float& height) const
{
    // For example, radius 0.5 and height 2 along Y at scale (1, 3, 2) give radius 0.5 * max(1, 2)
    // = 1 and height 2 * 3 = 6.
    switch (m_Direction) {
    case Axis::X:
        radius = m_Radius * std::max(scale.y, scale.z);
        height = m_Height * scale.x;
        break;
    case Axis::Y:
        radius = m_Radius * std::max(scale.x, scale.z);
        height = m_Height * scale.y;
        break;
    case Axis::Z:
        radius = m_Radius * std::max(scale.x, scale.y);
        height = m_Height * scale.z;
        break;
    }
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vector3& scale) const
{
    float radius = 0.0f;
    float height = 0.0f;
    ScaledSize(scale, radius, height);
    // A zero scale on both cross axes ends here; PlaceStandalone then leaves the collider without
    // a collision object.
    if (!(radius > 0.0f)) {
        return nullptr;
    }
    // Bullet's height is the cylinder between the caps.
    const float cylinder = std::max(height - 2.0f * radius, 0.0f);
    switch (m_Direction) {
    case Axis::X:
        return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    case Axis::Z:
        return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    case Axis::Y:
        break;
    }
    return std::make_unique<btCapsuleShape>(radius, cylinder);
}

float CapsuleCollider::ShapeVolume(const Vector3& scale) const
{
    float radius = 0.0f;
    float height = 0.0f;
    ScaledSize(scale, radius, height);
    const float cylinder = std::max(height - 2.0f * radius, 0.0f);
    // The two caps make one whole sphere. Radius 0.5 and height 2 leave a cylinder of 1, so the
    // volume is Pi * 0.25 * (1 + 0.667), about 1.31 m^3.
    return Mathf::Pi * radius * radius * (cylinder + 4.0f / 3.0f * radius);
}

} // namespace engine
