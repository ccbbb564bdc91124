#pragma once

#include "src/camera/ViewType.h"

namespace chase::Controller::Camera {

// The survivor's camera behind the character: it orbits the anchor (the character anchor plus
// the anchor offset) at m_LookOffset, given along the camera's own right, up and forward axes, so
// a negative z puts it behind and a downward pitch swings it up over the character. A sphere cast
// from the anchor stops it short of walls.
class ThirdPerson : public ViewType {
public:
    static void Describe(engine::FieldList<ThirdPerson>& fields);

    engine::Vector3 Move() override;

    // The orbit placement of the third-person views: `lookOffset` from `anchor` along the camera's
    // axes, or, when a sphere of `collisionRadius` swept from the anchor towards there touches
    // something on `collisionLayerMask` first, the touched point pushed out by the radius along
    // the surface normal. (Two queries at most; a third, a ray, only when the anchor itself is
    // within a radius of a wall.)
    static engine::Vector3 PlaceAround(const engine::Vector3& anchor, const engine::Transform& camera,
                                       const engine::Vector3& lookOffset, float collisionRadius,
                                       std::uint32_t collisionLayerMask);

private:
    engine::Vector3 m_LookOffset;
};

} // namespace chase::Controller::Camera
