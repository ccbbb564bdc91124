#include "src/camera/ThirdPerson.h"

#include "engine/assets/FieldList.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"

#include <array>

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
    // 4.-5. The first wall on the way holds the camera a radius off its surface. The sweep starts
    // at the anchor itself: started a radius further on, next to a wall it would begin inside the
    // wall, and a sweep never reports what it starts in.
    const float r = collisionRadius;
    engine::RaycastHit hit;
    if (engine::Physics::SphereCast(anchor, r, direction, hit, length, collisionLayerMask,
                                    engine::QueryTriggerInteraction::Ignore)) {
        return hit.Point + hit.Normal * r;
    }
    // The anchor itself within a radius of a wall: the sweep cannot see that wall, a ray can.
    std::array<engine::Collider*, 1> touching{};
    if (engine::Physics::OverlapSphere(anchor, r, touching, collisionLayerMask,
                                       engine::QueryTriggerInteraction::Ignore) > 0 &&
        engine::Physics::Raycast(anchor, direction, hit, length + r, collisionLayerMask,
                                 engine::QueryTriggerInteraction::Ignore)) {
        return anchor + direction * engine::Mathf::Max(0.0f, hit.Distance - r);
    }
    return desired;
}

} // namespace chase::Controller::Camera
