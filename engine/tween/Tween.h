#pragma once

#include "engine/core/Callback.h"
#include "engine/math/Vector3.h"

#include <cstdint>

namespace engine {

// How a tween's progress (0 at the start, 1 at the end) is shaped over its duration.
enum class Ease {
    Linear,
    OutQuad,   // fast start, gentle arrival: the default, so a change of pose settles softly
    InOutQuad, // gentle start and arrival
};

// The value of `ease` at progress t in [0, 1] (clamped).
float Evaluate(Ease ease, float t);

// Identifies one tween while it plays; a default-made id is none. Ids are never reused within a
// run, so a finished tween's id only ever reads as not playing.
struct TweenId {
    std::uint32_t Value = 0;
    bool IsValid() const { return Value != 0; }
    friend bool operator==(TweenId, TweenId) = default;
};

// Vector tweens driven through a getter and a setter: To() reads the start value at once and then,
// once per frame, sets the value eased from the start towards the target, ending exactly on the
// target after the duration (s of game time, so a paused game pauses its tweens too).
//
// Tweens on the same value are not merged: each runs to its end, and those that run in the same
// frame set the value in the order they were made, so the newest one wins. The owner of the
// setter's receiver kills its tweens (KillAll) before the receiver goes away.
//
// The frame pass is the update of a component on a scene object named "[Tween] Runner", made on
// first use, that survives scene loads. Starting, ticking and finishing allocate nothing once the
// table has held as many tweens at once as it holds now. Main thread only.
class Tween {
public:
    using Getter = Callback<Vector3()>;
    using Setter = Callback<void(Vector3)>;

    static constexpr Ease DefaultEase = Ease::OutQuad;
    static constexpr const char* RunnerName = "[Tween] Runner";

    // Starts a tween of the value behind getter/setter to `target` over `duration` seconds. An
    // unbound getter or setter starts nothing (logged); a duration of 0 or less sets the target at
    // once. Both return none.
    static TweenId To(const Getter& getter, const Setter& setter, const Vector3& target, float duration,
                      Ease ease = DefaultEase);
    // Whether the tween is still running.
    static bool IsPlaying(TweenId id);
    // Stops the tween where it is, without setting its end value. None, or a finished one, is ignored.
    static void Kill(TweenId id);
    // Stops every tween whose setter calls into `receiver`.
    static void KillAll(const void* receiver);
    // Tweens running now.
    static int PlayingCount();

    // Advances every running tween by `deltaSeconds` (the runner calls it once per frame with the
    // frame's game-time delta).
    static void Tick(float deltaSeconds);
    // Drops every tween without touching its value, and forgets the runner (start-up hook).
    static void Reset();
};

} // namespace engine
