#pragma once

// Pose helpers shared by the physics components and the world (internal to engine/physics).

#include "engine/core/Transform.h"
#include "engine/math/Pose.h"

namespace engine::posepath {

inline Pose WorldPose(const Transform& transform) { return transform.WorldPose(); }

// The pose of `localPoint` of `from` relative to its ancestor `to`: the position in `to`'s
// rotation frame and in world units (scaled by the scales in between and `to`'s own), the
// rotation relative to `to`'s. Built from the local poses alone, so it does not change when the
// ancestor moves. `to` must be `from` or one of its ancestors.
inline Pose RelativePose(const Transform& from, const Transform& to, const Vector3& localPoint)
{
    Vector3 position = localPoint;
    Quaternion rotation = Quaternion::Identity();
    for (const Transform* at = &from; at != &to && at != nullptr; at = at->Parent()) {
        position = at->LocalPosition() + at->LocalRotation() * Vector3::Scale(at->LocalScale(), position);
        rotation = at->LocalRotation() * rotation;
    }
    return {Vector3::Scale(to.LossyScale(), position), rotation.Normalized()};
}

// Distance of a transform from its root (a root is 0).
inline int Depth(const Transform& transform)
{
    int depth = 0;
    for (const Transform* at = transform.Parent(); at != nullptr; at = at->Parent()) {
        ++depth;
    }
    return depth;
}

} // namespace engine::posepath
