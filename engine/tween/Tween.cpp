/*
 * Moves values over time from one process-wide table of tweens. To reads the start value and
 * appends an entry, and Tick ages each entry and hands the eased value to its setter. Finished or
 * killed entries are only marked while Tick loops and are erased once it ends, because setters may
 * call back into this class. EnsureRunner provides the scene object whose updates call Tick.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StartupHooks.h"
#include "engine/math/Mathf.h"
#include "engine/tween/TweenRunner.h"

#include <algorithm>
#include <string>
#include <vector>

namespace engine {

namespace {

// One entry of the table. From stays fixed after the start, so each tick computes the value from
// From, Target and Elapsed and not from the value last set.
struct RunningTween {
    TweenId Id;
    Tween::Getter Get;
    Tween::Setter Set;
    Vector3 From;
    Vector3 Target;
    float Duration = 0.0f;
    float Elapsed = 0.0f;
    Ease Shape = Tween::DefaultEase;
    // Killed during a tick; swept out when the tick ends.
    bool Killed = false;
};

struct TweenState {
    // In the order the tweens were made, so that the newest one sets a shared value last.
    std::vector<RunningTween> Running;
    // Incremented before use, so ids start at 1 and 0 stays the invalid one. Reset does not rewind
    // it, which keeps ids held from before a reset from matching the tweens made next.
    std::uint32_t LastId = 0;
    bool Ticking = false;
    WeakHandle<TweenRunner> Runner;

    // Room for the few tweens a match keeps running at once (the camera's crouch offsets).
    TweenState() { Running.reserve(16); }
};

TweenState& State()
{
    static TweenState state;
    return state;
}

void EnsureRunner()
{
    TweenState& state = State();
    const TweenRunner* runner = state.Runner.Get();
    // A runner that is being destroyed counts as missing and is replaced; without a current
    // Runtime none is made.
    if ((runner != nullptr && !runner->IsDestroying() && !runner->GetSceneObject().IsDestroying()) ||
        Runtime::Current() == nullptr) {
        return;
    }
    SceneObject* object = SceneObject::Create(std::string(Tween::RunnerName));
    object->SetSurvivesSceneLoads(true);
    state.Runner = object->AddComponent<TweenRunner>();
}

RunningTween* Find(TweenId id)
{
    for (RunningTween& tween : State().Running) {
        if (tween.Id == id && !tween.Killed) {
            return &tween;
        }
    }
    return nullptr;
}

void SweepKilled()
{
    std::vector<RunningTween>& running = State().Running;
    std::erase_if(running, [](const RunningTween& tween) { return tween.Killed; });
}

} // namespace

CHASE_STARTUP_HOOK(Tween::Reset);

// OutQuad at t = 0.5 gives 0.5 * 1.5 = 0.75; InOutQuad at t = 0.75 gives 1 - 2 * 0.25 * 0.25 =
// 0.875.
float Evaluate(Ease ease, float t)
{
    t = Mathf::Clamp01(t);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    }
    return t;
}

TweenId Tween::To(const Getter& getter, const Setter& setter, const Vector3& target, float duration, Ease ease)
{
    if (!getter.IsBound() || !setter.IsBound()) {
        Log::Error("Tween.To: a tween needs both a getter and a setter");
        return {};
    }
    // Negated so that a NaN duration also takes this path.
    if (!(duration > 0.0f)) {
        setter(target);
        return {};
    }
    TweenState& state = State();
    EnsureRunner();
    RunningTween& tween = state.Running.emplace_back();
    tween.Id = TweenId{++state.LastId};
    tween.Get = getter;
    tween.Set = setter;
    tween.From = getter();
    tween.Target = target;
    tween.Duration = duration;
    tween.Shape = ease;
    return tween.Id;
}

bool Tween::IsPlaying(TweenId id) { return id.IsValid() && Find(id) != nullptr; }

void Tween::Kill(TweenId id)
{
    RunningTween* tween = id.IsValid() ? Find(id) : nullptr;
    if (tween == nullptr) {
        return;
    }
    tween->Killed = true;
    if (!State().Ticking) {
        SweepKilled();
    }
}

void Tween::KillAll(const void* receiver)
{
    for (RunningTween& tween : State().Running) {
        // Only the setter's receiver is compared; a getter bound to the same object does not
        // count.
        if (tween.Set.Receiver() == receiver) {
            tween.Killed = true;
        }
    }
    if (!State().Ticking) {
        SweepKilled();
    }
}

int Tween::PlayingCount()
{
    const std::vector<RunningTween>& running = State().Running;
    return static_cast<int>(std::count_if(running.begin(), running.end(),
                                          [](const RunningTween& tween) { return !tween.Killed; }));
}

void Tween::Tick(float deltaSeconds)
{
    TweenState& state = State();
    // A setter that calls Tick gets no nested pass, so tweens do not advance twice.
    if (state.Ticking) {
        return;
    }
    state.Ticking = true;
    const float delta = Mathf::Max(0.0f, deltaSeconds);
    // Tweens started by a setter join the list behind; they start ticking next frame.
    const std::size_t count = state.Running.size();
    for (std::size_t i = 0; i < count; ++i) {
        RunningTween& tween = state.Running[i];
        // A setter called earlier in this pass may have killed it.
        if (tween.Killed) {
            continue;
        }
        tween.Elapsed += delta;
        const bool done = tween.Elapsed >= tween.Duration;
        const float progress = done ? 1.0f : Evaluate(tween.Shape, tween.Elapsed / tween.Duration);
        // Copied out: the setter may start a tween, which can move the table.
        const Setter set = tween.Set;
        const Vector3 value = done ? tween.Target : Vector3::LerpUnclamped(tween.From, tween.Target, progress);
        // Marked before the setter runs: after that call `tween` may point into a moved table, and
        // the setter already sees this tween as finished.
        if (done) {
            tween.Killed = true;
        }
        set(value);
    }
    state.Ticking = false;
    SweepKilled();
}

void Tween::Reset()
{
    TweenState& state = State();
    state.Running.clear();
    state.Ticking = false;
    state.Runner.Reset();
}

} // namespace engine
