#pragma once

#include <coroutine>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

class Component;
class RoutinePromise;
class RoutineScheduler;

// A resumable per-frame routine: a C++20 coroutine hosted by a component.
//
//     Routine Tick() {
//         while (m_Remaining > 0) {
//             co_await WaitSeconds{1.0f};
//             --m_Remaining;
//         }
//     }
//     m_Tick = StartRoutine(Tick());
//
// Nothing runs until the routine is started on a host; the first step then runs inside the start
// call. Inside, `co_await` one of NextFrame, WaitSeconds, WaitUntil or another Routine (which runs
// nested, inline, until it finishes). Waits resume no earlier than the next frame, during the
// frame's routine pass (after the per-frame updates).
//
// A Routine is a shared handle: copies refer to the same coroutine, which lives while any copy
// does. Stopping keeps its place; starting it again continues from there at once, abandoning the
// wait it was in.
class Routine {
public:
    using promise_type = RoutinePromise;

    Routine() = default;
    Routine(const Routine& other);
    Routine(Routine&& other) noexcept;
    Routine& operator=(Routine other) noexcept;
    ~Routine();

    bool IsValid() const { return static_cast<bool>(m_Handle); }
    // True once the routine has run to its end.
    bool IsDone() const;
    // True while a host runs it (started and neither finished nor stopped).
    bool IsRunning() const;
    bool operator==(const Routine& other) const { return m_Handle == other.m_Handle; }

private:
    friend class RoutinePromise;
    friend class RoutineScheduler;
    friend struct NestedRoutineAwaiter;
    explicit Routine(std::coroutine_handle<RoutinePromise> handle);

    std::coroutine_handle<RoutinePromise> m_Handle;
};

// co_await NextFrame{}: resumes in the next frame.
struct NextFrame {};
// co_await WaitSeconds{n}: resumes in the first later frame whose game time is at least the time
// of the wait plus n seconds.
struct WaitSeconds {
    float Seconds = 0.0f;
};
// co_await WaitUntil{condition}: resumes in the first later frame in which the condition holds.
struct WaitUntil {
    std::function<bool()> Condition;
};

// What a suspended routine waits for. Kept by the outermost routine of a nest.
struct RoutineWait {
    enum class Kind { None, NextFrame, Seconds, Until, OtherRoutine };
    Kind WaitKind = Kind::None;
    std::int64_t Frame = 0; // the frame the wait began in
    double Until = 0.0;     // game time (s) for Seconds
    std::function<bool()> Condition;
    Routine Other; // a routine running on its own, for OtherRoutine
};

class RoutinePromise {
public:
    // Coroutine frames come from free lists by size that keep what finished routines give back,
    // and one spare of each size once it was needed, so that a routine started while a match
    // runs (the timer's next count) reuses a frame.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    Routine get_return_object() { return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> handle) noexcept;
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct SuspendAwaiter {
        bool await_ready() noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) noexcept {}
        void await_resume() noexcept {}
    };
    SuspendAwaiter await_transform(NextFrame wait);
    SuspendAwaiter await_transform(WaitSeconds wait);
    SuspendAwaiter await_transform(WaitUntil wait);
    struct NestedAwaiter {
        Routine Child;
        RoutinePromise* Parent;
        bool await_ready() noexcept;
        std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> parent) noexcept;
        void await_resume() noexcept {}
    };
    NestedAwaiter await_transform(Routine child);

private:
    friend class Routine;
    friend class RoutineScheduler;

    RoutinePromise& Root() { return *m_Root; }
    void BeginWait(RoutineWait::Kind kind);

    int m_References = 0;
    // The outermost routine of the nest this one runs in (itself when it is not nested).
    RoutinePromise* m_Root = this;
    // The routine to continue when this nested one finishes.
    std::coroutine_handle<> m_Continuation;
    // Outermost only: the innermost suspended coroutine, resumed next; the wait; the host.
    std::coroutine_handle<> m_Current;
    RoutineWait m_Wait;
    Component* m_Host = nullptr;
    bool m_EverStarted = false;
};

// Runs the routines of one runtime: starts, stops and resumes them. Components talk to it through
// StartRoutine / StopRoutine / StopAllRoutines.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    void Start(Component& host, const Routine& routine);
    void Stop(const Routine& routine);
    void StopAll(Component& host);
    // Resumes every routine whose wait is over; called once per frame.
    void ResumeReady(std::int64_t frame, double gameTime);
    std::size_t RunningCount() const;

private:
    struct Entry {
        Routine Running;
    };
    static bool IsReady(const RoutineWait& wait, std::int64_t frame, double gameTime);
    void Resume(RoutinePromise& root);
    void RemoveAt(std::size_t index);
    void Compact();

    std::vector<Entry> m_Entries;
    int m_PassDepth = 0;
    bool m_HasHoles = false;
};

} // namespace engine
