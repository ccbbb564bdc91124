#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace chase {

// Small rotation and angle helpers of the character motor and the movement types. Angles are in
// degrees.
class MathUtility {
public:
    MathUtility() = delete;

    // `direction` turned by `rotation` (a local direction into the frame's parent).
    static engine::Vector3 TransformDirection(const engine::Vector3& direction, const engine::Quaternion& rotation);
    // `direction` turned by the inverse of `rotation` (a world direction into the rotated frame).
    static engine::Vector3 InverseTransformDirection(const engine::Vector3& direction,
                                                     const engine::Quaternion& rotation);
    // inverse(worldRotation) * rotation: `rotation` expressed in the frame of `worldRotation`.
    static engine::Quaternion InverseTransformQuaternion(const engine::Quaternion& worldRotation,
                                                         const engine::Quaternion& rotation);

    // One correction each way: below -180 gains 360, then above 180 loses 360. Angles read back
    // from rotations lie in [0, 360), so this puts them in (-180, 180].
    static float ClampInnerAngle(float angle);
    // `angle` + `deltaAngle`, kept within [min, max] on the side `angle` is nearer to; every
    // difference is wrapped once as in ClampInnerAngle. min == max gives min.
    static float ClampAngle(float angle, float deltaAngle, float min, float max);
};

} // namespace chase
