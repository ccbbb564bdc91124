#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

// A position (metres) and a rotation together, in whatever frame the owner states.
struct Pose {
    Vector3 Position;
    Quaternion Rotation;

    static constexpr Pose Identity() { return {}; }

    friend constexpr bool operator==(const Pose&, const Pose&) = default;
};

} // namespace engine
