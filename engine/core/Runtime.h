#pragma once

#include "engine/core/Routine.h"
#include "engine/core/World.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace engine {

// An engine service that takes part in the frame (input, physics, rendering, scene loading).
class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;
    // Before the frame's first hooks: read devices.
    virtual void PollInput() {}
    // Once per fixed step, after the components' step hooks: simulate, then deliver contacts.
    virtual void SimulateStep(float /*stepSeconds*/) {}
    // After the after-update hooks.
    virtual void Render() {}
    // After end-of-frame destruction (scene activation happens here).
    virtual void EndOfFrame() {}
};

struct RuntimeSettings {
    // When positive, every frame advances exactly this much (s) and the clock is never read:
    // headless runs and tests use 1/60 so that a run is reproducible. Otherwise frames advance by
    // the measured time, capped at MaximumFrameDelta.
    double FixedFrameDelta = 0.0;
    double MaximumFrameDelta = 1.0 / 3.0;
};

// One running instance of the engine: its world, routines, clock and frame loop. Made by the
// application (or a test); the most recently made live runtime is the current one.
//
// One frame: time advances -> input -> first-start hooks -> fixed steps (step hooks, physics,
// contacts) -> per-frame hooks -> routines -> after-update hooks -> render -> end-of-frame
// destruction -> scene activation.
class Runtime {
public:
    explicit Runtime(RuntimeSettings settings = {});
    Runtime(const Runtime&) = delete;
    // Quitting: the live components hear OnApplicationQuit, then every object is destroyed.
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    static Runtime* Current();

    World& GetWorld() { return m_World; }
    RoutineScheduler& Routines() { return m_Routines; }
    const RuntimeSettings& Settings() const { return m_Settings; }

    // Systems take part in frames in the order they were added; the runtime does not own them.
    void AddSystem(RuntimeSystem& system);
    void RemoveSystem(RuntimeSystem& system);

    void RunFrame();
    void RunFrames(int count);
    // Windowed loops call this after a frame to keep to the frame cap: it sleeps until
    // FrameCapSeconds after the frame began. maximumFrameRate > 0 lowers the cap for this frame
    // (a still menu needs few frames).
    void WaitForNextFrame(int maximumFrameRate = 0);
    // The shortest a frame may be (s), 0 for no cap: the target frame rate's period, or with
    // vertical sync asked for, none when the swaps are paced by it and that of a 60 Hz display
    // per vsync count when they are not; at least 1 / maximumFrameRate when that is positive.
    // Runs at a fixed frame delta have no cap.
    double FrameCapSeconds(int maximumFrameRate = 0) const;

    void RaiseFocusChanged(bool hasFocus) { m_World.DispatchFocus(hasFocus); }
    void RequestQuit() { m_QuitRequested = true; }
    bool QuitRequested() const { return m_QuitRequested; }

private:
    friend class Time;
    struct Clock {
        double GameTime = 0.0;
        float DeltaTime = 0.0f;
        float UnscaledDeltaTime = 0.0f;
        float FixedDeltaTime = 0.02f;
        float TimeScale = 1.0f;
        double Accumulator = 0.0;
        std::int64_t FrameCount = 0;
        int TargetFrameRate = -1;
        int VSyncCount = 0;
        bool VSyncAvailable = false;
        int MaxStepsPerFrame = 8;
        bool InFixedStep = false;
    };

    void AdvanceTime();
    void RunFixedSteps();

    RuntimeSettings m_Settings;
    Clock m_Clock;
    World m_World;
    RoutineScheduler m_Routines;
    std::vector<RuntimeSystem*> m_Systems;
    Runtime* m_Previous;
    std::chrono::steady_clock::time_point m_LastFrameStart;
    bool m_QuitRequested = false;
};

} // namespace engine
