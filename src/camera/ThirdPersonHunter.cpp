/*
 * Places the camera through ThirdPerson's static PlaceAround, using its own look offset and the
 * collision settings inherited from ViewType.
 */
#include "src/camera/ThirdPersonHunter.h"

#include "src/camera/ThirdPerson.h"

#include "engine/assets/FieldList.h"
#include "engine/core/Transform.h"

namespace chase::Controller::Camera {

void ThirdPersonHunter::Describe(engine::FieldList<ThirdPersonHunter>& fields)
{
    fields.Inherit<ViewType>();
    fields.Add("m_LookOffset", &ThirdPersonHunter::m_LookOffset);
}

engine::Vector3 ThirdPersonHunter::Move()
{
    const engine::Transform* camera = CameraTransform();
    // With no anchor the camera holds its position; with no camera the result is the origin.
    if (camera == nullptr || CharacterAnchor() == nullptr) {
        return LookPosition();
    }
    return ThirdPerson::PlaceAround(GetAnchorPosition(), *camera, m_LookOffset, m_CollisionRadius,
                                    static_cast<std::uint32_t>(m_CollisionLayerMask));
}

} // namespace chase::Controller::Camera
