/*
 * Turns a box's centre and edge lengths into a Bullet shape and a volume, both scaled on demand; a
 * rejected setter call logs an error and leaves the old value in place.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace engine {

namespace {
// Bullet's usual margin, made smaller for thin boxes so that it never exceeds half of one.
constexpr float BoxMargin = 0.04f;
} // namespace

void BoxCollider::SetCenter(const Vector3& center)
{
    if (!center.IsFinite()) {
        Log::Error("BoxCollider.SetCenter: {} on '{}' is not a point", center, GetSceneObject().Name());
        return;
    }
    m_Center = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& size)
{
    // NaN fails every comparison, so the negated test catches it along with zero and negative
    // edges; IsFinite is left to stop infinity.
    if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) || !size.IsFinite()) {
        Log::Error("BoxCollider.SetSize: {} on '{}' is not a size (each edge more than 0 m)", size,
                   GetSceneObject().Name());
        return;
    }
    m_Size = size;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vector3& scale) const
{
    const Vector3 half = Vector3::Scale(m_Size, scale) * 0.5f;
    const float smallest = std::min({half.x, half.y, half.z});
    // A zero, negative or NaN scale on one axis ends here, with null instead of a shape.
    if (!(smallest > 0.0f)) {
        return nullptr;
    }
    auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    // An edge of 0.1 m has a half of 0.05, giving a margin of 0.025; from edges of 0.16 m up,
    // BoxMargin applies.
    box->setMargin(std::min(BoxMargin, 0.5f * smallest));
    return box;
}

float BoxCollider::ShapeVolume(const Vector3& scale) const
{
    const Vector3 size = Vector3::Scale(m_Size, scale);
    return size.x * size.y * size.z;
}

} // namespace engine
