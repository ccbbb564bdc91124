#pragma once

namespace chase {

// Time conversions of the character motor.
class TimeUtility {
public:
    TimeUtility() = delete;

    // The step length `deltaTime` (s) measured in frames of a 60-per-second rate: the external
    // force damping is tuned per such frame.
    static constexpr float GetFramerateDeltaTime(float deltaTime) { return deltaTime * 60.0f; }
};

} // namespace chase
