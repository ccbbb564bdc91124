/*
 * Drives one engine instance frame by frame, keeping the clock, the fixed-step accumulator and the
 * current-runtime pointer in step. RunFrame advances time first, since the fixed steps, routine
 * waits and frame cap all read what AdvanceTime stored. A windowed loop then calls
 * WaitForNextFrame, which measures from the start time recorded there.
 */
#include "engine/core/Runtime.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace engine {

namespace {
Runtime* g_Current = nullptr;
}

Runtime::Runtime(RuntimeSettings settings)
    : m_Settings(settings), m_Previous(g_Current), m_LastFrameStart(std::chrono::steady_clock::now())
{
    g_Current = this;
}

Runtime::~Runtime()
{
    // Hooks of the objects torn down here still see this runtime as current.
    g_Current = this;
    m_World.DispatchApplicationQuit();
    m_World.DestroyAll();
    g_Current = m_Previous;
}

Runtime* Runtime::Current() { return g_Current; }

void Runtime::AddSystem(RuntimeSystem& system)
{
    // Adding a system twice has no effect, so it gets each frame call once.
    if (std::find(m_Systems.begin(), m_Systems.end(), &system) == m_Systems.end()) {
        m_Systems.push_back(&system);
    }
}

void Runtime::RemoveSystem(RuntimeSystem& system) { std::erase(m_Systems, &system); }

void Runtime::AdvanceTime()
{
    double unscaled = m_Settings.FixedFrameDelta;
    const auto now = std::chrono::steady_clock::now();
    if (unscaled <= 0.0) {
        // The first frame has no earlier one to measure from, so it advances by one fixed step.
        unscaled = m_Clock.FrameCount == 0 ? m_Clock.FixedDeltaTime
                                           : std::chrono::duration<double>(now - m_LastFrameStart).count();
        unscaled = std::clamp(unscaled, 0.0, m_Settings.MaximumFrameDelta);
    }
    m_LastFrameStart = now;
    m_Clock.UnscaledDeltaTime = static_cast<float>(unscaled);
    m_Clock.DeltaTime = static_cast<float>(unscaled * m_Clock.TimeScale);
    // Summed in double from the unrounded delta, so long runs do not gather float error.
    m_Clock.GameTime += unscaled * m_Clock.TimeScale;
    ++m_Clock.FrameCount;
}

void Runtime::RunFixedSteps()
{
    const double step = m_Clock.FixedDeltaTime;
    m_Clock.Accumulator += m_Clock.DeltaTime;
    int steps = 0;
    // The small tolerance keeps 1/60 s frames from losing a step to rounding now and then.
    while (m_Clock.Accumulator + 1e-7 >= step && steps < m_Clock.MaxStepsPerFrame) {
        m_Clock.Accumulator -= step;
        m_Clock.InFixedStep = true;
        m_World.RunSteps();
        for (RuntimeSystem* system : m_Systems) {
            system->SimulateStep(static_cast<float>(step));
        }
        m_Clock.InFixedStep = false;
        ++steps;
    }
    // Whole steps left over at the step cap are dropped, keeping only the fraction, so a slow
    // frame leaves no backlog. At 0.02 s steps, a 1/3 s frame runs 8 (0.16 s), and the remaining
    // 0.173 s becomes about 0.013 s.
    if (m_Clock.Accumulator >= step) {
        m_Clock.Accumulator = std::fmod(m_Clock.Accumulator, step);
    }
}

void Runtime::RunFrame()
{
    Runtime* const previous = g_Current;
    g_Current = this;

    AdvanceTime();
    for (RuntimeSystem* system : m_Systems) {
        system->PollInput();
    }
    m_World.RunPendingStarts();
    RunFixedSteps();
    m_World.RunUpdates();
    // The frame count has already gone up, so waits begun last frame can end now, while those
    // begun in this frame's updates cannot.
    m_Routines.ResumeReady(m_Clock.FrameCount, m_Clock.GameTime);
    m_World.RunLateUpdates();
    for (RuntimeSystem* system : m_Systems) {
        system->Render();
    }
    m_World.EndOfFrame();
    for (RuntimeSystem* system : m_Systems) {
        system->EndOfFrame();
    }

    g_Current = previous;
}

void Runtime::RunFrames(int count)
{
    // A quit request lets the running frame finish and stops the next one.
    for (int i = 0; i < count && !m_QuitRequested; ++i) {
        RunFrame();
    }
}

double Runtime::FrameCapSeconds(int maximumFrameRate) const
{
    if (m_Settings.FixedFrameDelta > 0.0) {
        return 0.0;
    }
    // The refresh rate assumed where vertical sync is asked for but nothing paces the swaps.
    constexpr double FallbackRefreshRate = 60.0;
    double seconds = 0.0;
    if (m_Clock.VSyncCount > 0) {
        seconds = m_Clock.VSyncAvailable ? 0.0 : m_Clock.VSyncCount / FallbackRefreshRate;
    } else if (m_Clock.TargetFrameRate > 0) {
        seconds = 1.0 / m_Clock.TargetFrameRate;
    }
    if (maximumFrameRate > 0) {
        // The longer period wins: a 60 fps target with a maximum of 10 gives 0.1 s.
        seconds = std::max(seconds, 1.0 / maximumFrameRate);
    }
    return seconds;
}

void Runtime::WaitForNextFrame(int maximumFrameRate)
{
    const double seconds = FrameCapSeconds(maximumFrameRate);
    if (seconds <= 0.0) {
        return;
    }
    const auto frameLength = std::chrono::duration<double>(seconds);
    // Counting from the frame's start includes its work in the period; a frame that overran does
    // not sleep.
    std::this_thread::sleep_until(m_LastFrameStart +
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameLength));
}

} // namespace engine
