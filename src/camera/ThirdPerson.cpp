#include "src/camera/ThirdPerson.h"

#include "engine/assets/FieldList.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"

namespace chase::Controller::Camera {

void ThirdPerson::Describe(engine::FieldList<ThirdPerson>& fields)
{
    fields.Inherit<ViewType>();
    fields.Add("m_LookOffset", &ThirdPerson::m_LookOffset);
}

engine::Vector3 ThirdPerson::Move()
{
    const engine::Transform* camera = CameraTransform();
    if (camera == nullptr || CharacterAnchor() == nullptr) {
        return LookPosition();
    }
    return PlaceAround(GetAnchorPosition(), *camera, m_LookOffset, m_CollisionRadius,
                       static_cast<std::uint32_t>(m_CollisionLayerMask));
}

engine::Vector3 ThirdPerson::PlaceAround(const engine::Vector3& anchor, const engine::Transform& camera,
                                         const engine::Vector3& lookOffset, float collisionRadius,
                                         std::uint32_t collisionLayerMask)
{
    // 1.-2. Where the camera wants to be, along this frame's camera axes.
    const engine::Vector3 desired = anchor + camera.Right() * lookOffset.x + camera.Up() * lookOffset.y +
                                    camera.Forward() * lookOffset.z;
    // 3. From the anchor to there.
    const engine::Vector3 v = desired - anchor;
    const float length = v.Magnitude();
    if (length <= engine::Mathf::Epsilon) {
        return desired;
    }
    const engine::Vector3 direction = v / length;
    // 4.-5. The first wall on the way holds the camera a radius off its surface.
    const float r = collisionRadius;
    engine::RaycastHit hit;
    if (engine::Physics::SphereCast(anchor + direction * r, r, direction, hit, length, collisionLayerMask,
                                    engine::QueryTriggerInteraction::Ignore)) {
        return hit.Point + hit.Normal * r;
    }
    return desired;
}

} // namespace chase::Controller::Camera
