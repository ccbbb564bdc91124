/*
 * Gives game code static access to the clock stored in the current runtime. Nothing is kept here:
 * getters read that clock directly, and setters check or clamp some values before storing them.
 */
#include "engine/core/Time.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

#include <cassert>

namespace engine {

namespace {

Runtime& Current()
{
    // Each clock call passes through here, setters included, so a runtime must exist before the
    // first one.
    Runtime* runtime = Runtime::Current();
    assert(runtime != nullptr && "the clock needs a running engine::Runtime");
    return *runtime;
}

} // namespace

// Narrowing to float costs precision in long sessions: from 131072 s on, neighbouring float values
// are 1/64 s apart. GameTimeExact() avoids this.
float Time::GameTime() { return static_cast<float>(Current().m_Clock.GameTime); }
double Time::GameTimeExact() { return Current().m_Clock.GameTime; }

float Time::DeltaTime()
{
    const Runtime& runtime = Current();
    return runtime.m_Clock.InFixedStep ? runtime.m_Clock.FixedDeltaTime : runtime.m_Clock.DeltaTime;
}

float Time::UnscaledDeltaTime() { return Current().m_Clock.UnscaledDeltaTime; }
float Time::FixedDeltaTime() { return Current().m_Clock.FixedDeltaTime; }

void Time::SetFixedDeltaTime(float seconds)
{
    // Written as a negated comparison so that NaN is refused along with zero and negatives.
    if (!(seconds > 0.0f)) {
        Log::Error("Time.SetFixedDeltaTime: the step must be positive, not {}", seconds);
        return;
    }
    Current().m_Clock.FixedDeltaTime = seconds;
}

float Time::TimeScale() { return Current().m_Clock.TimeScale; }

void Time::SetTimeScale(float scale)
{
    // NaN fails this test too, but zero passes, which holds game time still.
    if (!(scale >= 0.0f)) {
        Log::Error("Time.SetTimeScale: the scale cannot be negative ({})", scale);
        return;
    }
    Current().m_Clock.TimeScale = scale;
}

std::int64_t Time::FrameCount() { return Current().m_Clock.FrameCount; }
int Time::TargetFrameRate() { return Current().m_Clock.TargetFrameRate; }
void Time::SetTargetFrameRate(int framesPerSecond) { Current().m_Clock.TargetFrameRate = framesPerSecond; }
int Time::VSyncCount() { return Current().m_Clock.VSyncCount; }
// Negative counts become 0 without a logged error, unlike the setters that refuse bad values.
void Time::SetVSyncCount(int count) { Current().m_Clock.VSyncCount = count < 0 ? 0 : count; }
bool Time::VSyncAvailable() { return Current().m_Clock.VSyncAvailable; }
void Time::SetVSyncAvailable(bool available) { Current().m_Clock.VSyncAvailable = available; }
int Time::MaxStepsPerFrame() { return Current().m_Clock.MaxStepsPerFrame; }

void Time::SetMaxStepsPerFrame(int steps)
{
    if (steps < 1) {
        Log::Error("Time.SetMaxStepsPerFrame: at least one step is needed, not {}", steps);
        return;
    }
    Current().m_Clock.MaxStepsPerFrame = steps;
}

bool Time::InFixedStep() { return Current().m_Clock.InFixedStep; }

} // namespace engine
