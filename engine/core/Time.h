#pragma once

#include <cstdint>

namespace engine {

// The clock of the current runtime, read by game code. Game time (s) is the same value all
// through a frame and advances by the frame delta, which follows the time scale. Inside a fixed
// physics step DeltaTime() is the fixed step.
class Time {
public:
    static float GameTime();
    static double GameTimeExact();
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float TimeScale();
    static void SetTimeScale(float scale);
    // Frames begun since the runtime started; the first frame is 1.
    static std::int64_t FrameCount();
    // Frames per second the windowed loop aims for; 0 or less means as fast as it can.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    // 0: no vertical sync; 1: wait for every vertical blank.
    static int VSyncCount();
    static void SetVSyncCount(int count);
    // Whether swaps really wait for the vertical blank, as the window system found out (false
    // without a window, and on virtual displays or drivers without swap control). When vertical
    // sync is asked for but not available, the windowed loop sleeps as a 60 Hz display would pace it.
    static bool VSyncAvailable();
    static void SetVSyncAvailable(bool available);
    // Fixed physics steps allowed in one frame; time beyond them is dropped, so a long frame
    // slows the simulation down instead of stalling the game.
    static int MaxStepsPerFrame();
    static void SetMaxStepsPerFrame(int steps);
    static bool InFixedStep();
};

} // namespace engine
