#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <array>
#include <cassert>
#include <exception>

namespace engine {

// --- Frames ---------------------------------------------------------------------------------

namespace {

// Frames are kept by size, in steps of 64 bytes up to 4 KB; larger ones are not kept. Main
// thread only, as every routine is.
constexpr std::size_t FrameStep = 64;
constexpr std::size_t KeptClasses = 64;

struct FreeFrame {
    FreeFrame* Next;
};

[[maybe_unused]] std::array<FreeFrame*, KeptClasses>& FreeFrames()
{
    static std::array<FreeFrame*, KeptClasses> frames{};
    return frames;
}

[[maybe_unused]] std::size_t FrameClass(std::size_t size) { return (size + FrameStep - 1) / FrameStep; }

} // namespace

void* RoutinePromise::operator new(std::size_t size)
{
#if !defined(__SANITIZE_ADDRESS__)
    const std::size_t cls = FrameClass(size);
    if (cls < KeptClasses) {
        FreeFrame*& head = FreeFrames()[cls];
        if (FreeFrame* frame = head) {
            head = frame->Next;
            return frame;
        }
        // A spare one of the size goes on the list as well: a routine that starts its successor
        // before it ends itself (a timer's countdown, then the match's count) needs two at once.
        auto* spare = static_cast<FreeFrame*>(::operator new(cls * FrameStep));
        spare->Next = nullptr;
        head = spare;
        return ::operator new(cls * FrameStep);
    }
#endif
    return ::operator new(size);
}

void RoutinePromise::operator delete(void* frame, [[maybe_unused]] std::size_t size) noexcept
{
#if !defined(__SANITIZE_ADDRESS__)
    const std::size_t cls = FrameClass(size);
    if (cls < KeptClasses) {
        auto* free = static_cast<FreeFrame*>(frame);
        free->Next = FreeFrames()[cls];
        FreeFrames()[cls] = free;
        return;
    }
#endif
    // The unsized form: compilers that leave sized deallocation off by default have no other.
    ::operator delete(frame);
}

// --- Routine: a counted reference to the coroutine frame -------------------------------------

Routine::Routine(std::coroutine_handle<RoutinePromise> handle) : m_Handle(handle) { ++m_Handle.promise().m_References; }

Routine::Routine(const Routine& other) : m_Handle(other.m_Handle)
{
    if (m_Handle) {
        ++m_Handle.promise().m_References;
    }
}

Routine::Routine(Routine&& other) noexcept : m_Handle(other.m_Handle) { other.m_Handle = {}; }

Routine& Routine::operator=(Routine other) noexcept
{
    std::swap(m_Handle, other.m_Handle);
    return *this;
}

Routine::~Routine()
{
    if (m_Handle && --m_Handle.promise().m_References == 0) {
        m_Handle.destroy();
    }
}

bool Routine::IsDone() const { return m_Handle && m_Handle.done(); }

bool Routine::IsRunning() const { return m_Handle && !m_Handle.done() && m_Handle.promise().m_Host != nullptr; }

// --- RoutinePromise: waits and nesting --------------------------------------------------------

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> handle) noexcept
{
    RoutinePromise& promise = handle.promise();
    if (promise.m_Continuation) {
        // A nested routine hands control straight back to the one that awaited it.
        promise.Root().m_Current = promise.m_Continuation;
        return promise.m_Continuation;
    }
    return std::noop_coroutine();
}

void RoutinePromise::unhandled_exception()
{
    try {
        throw;
    } catch (const std::exception& error) {
        Log::Error("A routine ended with an exception: {}", error.what());
    } catch (...) {
        Log::Error("A routine ended with an unknown exception");
    }
}

void RoutinePromise::BeginWait(RoutineWait::Kind kind)
{
    RoutineWait& wait = Root().m_Wait;
    wait.WaitKind = kind;
    wait.Frame = Time::FrameCount();
}

RoutinePromise::SuspendAwaiter RoutinePromise::await_transform(NextFrame)
{
    BeginWait(RoutineWait::Kind::NextFrame);
    return {};
}

RoutinePromise::SuspendAwaiter RoutinePromise::await_transform(WaitSeconds wait)
{
    BeginWait(RoutineWait::Kind::Seconds);
    Root().m_Wait.Until = Time::GameTimeExact() + static_cast<double>(wait.Seconds);
    return {};
}

RoutinePromise::SuspendAwaiter RoutinePromise::await_transform(WaitUntil wait)
{
    BeginWait(RoutineWait::Kind::Until);
    Root().m_Wait.Condition = std::move(wait.Condition);
    return {};
}

RoutinePromise::NestedAwaiter RoutinePromise::await_transform(Routine child) { return {std::move(child), this}; }

bool RoutinePromise::NestedAwaiter::await_ready() noexcept { return !Child.IsValid() || Child.IsDone(); }

std::coroutine_handle<> RoutinePromise::NestedAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> parent) noexcept
{
    RoutinePromise& child = Child.m_Handle.promise();
    RoutinePromise& root = Parent->Root();
    if (child.m_EverStarted || child.m_Continuation) {
        // Already running on its own (or somewhere else): wait until it is done instead.
        root.m_Wait.WaitKind = RoutineWait::Kind::OtherRoutine;
        root.m_Wait.Frame = Time::FrameCount();
        root.m_Wait.Other = Child;
        return std::noop_coroutine();
    }
    child.m_Root = &root;
    child.m_Continuation = parent;
    root.m_Current = Child.m_Handle;
    return Child.m_Handle;
}

// --- RoutineScheduler ---------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler()
{
    for (Entry& entry : m_Entries) {
        if (entry.Running.IsValid()) {
            entry.Running.m_Handle.promise().m_Host = nullptr;
        }
    }
}

void RoutineScheduler::Start(Component& host, const Routine& routine)
{
    if (!routine.IsValid() || routine.IsDone()) {
        return;
    }
    RoutinePromise& root = routine.m_Handle.promise();
    if (root.m_Continuation) {
        Log::Error("StartRoutine: the routine is running nested inside another one");
        return;
    }
    if (root.m_Host != nullptr) {
        Log::Error("StartRoutine: the routine is already running");
        return;
    }
    if (host.IsDestroying() || !host.GetSceneObject().ActiveInHierarchy()) {
        Log::Error("StartRoutine: '{}' is inactive; a routine can only run on an active object",
                   host.GetSceneObject().Name());
        return;
    }
    if (!root.m_Current) {
        root.m_Current = routine.m_Handle;
    }
    root.m_EverStarted = true;
    root.m_Host = &host;
    ++host.m_RoutineCount;
    m_Entries.push_back({routine});
    const Routine running = routine; // alive through the first step whatever it stops
    Resume(root);
}

void RoutineScheduler::Resume(RoutinePromise& root)
{
    // Whatever it waited for is abandoned: a restart continues at once.
    root.m_Wait = RoutineWait();
    const std::coroutine_handle<> current = root.m_Current;
    current.resume();
    if (std::coroutine_handle<RoutinePromise>::from_promise(root).done() && root.m_Host != nullptr) {
        Stop(Routine(std::coroutine_handle<RoutinePromise>::from_promise(root)));
    }
}

void RoutineScheduler::Stop(const Routine& routine)
{
    if (!routine.IsValid() || routine.m_Handle.promise().m_Host == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i].Running == routine) {
            RemoveAt(i);
            return;
        }
    }
}

void RoutineScheduler::StopAll(Component& host)
{
    // Backwards, since removal outside a pass closes the gap at once.
    for (std::size_t i = m_Entries.size(); i-- > 0 && host.m_RoutineCount > 0;) {
        if (m_Entries[i].Running.IsValid() && m_Entries[i].Running.m_Handle.promise().m_Host == &host) {
            RemoveAt(i);
        }
    }
}

void RoutineScheduler::RemoveAt(std::size_t index)
{
    // The entry's reference may be the last one; the frame goes only after the bookkeeping.
    Routine removed = std::move(m_Entries[index].Running);
    RoutinePromise& root = removed.m_Handle.promise();
    --root.m_Host->m_RoutineCount;
    root.m_Host = nullptr;
    root.m_Wait.Other = Routine();
    root.m_Wait.Condition = nullptr;
    if (m_PassDepth > 0) {
        m_HasHoles = true;
    } else {
        m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

bool RoutineScheduler::IsReady(const RoutineWait& wait, std::int64_t frame, double gameTime)
{
    if (frame <= wait.Frame) {
        return false;
    }
    switch (wait.WaitKind) {
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::NextFrame:
        return true;
    case RoutineWait::Kind::Seconds:
        // A microsecond of slack: game time is a sum of frame deltas, and a wait that ends
        // exactly on a frame must not slip to the next one through rounding.
        return gameTime + 1e-6 >= wait.Until;
    case RoutineWait::Kind::Until:
        return !wait.Condition || wait.Condition();
    case RoutineWait::Kind::OtherRoutine:
        return !wait.Other.IsValid() || wait.Other.IsDone();
    }
    return true;
}

void RoutineScheduler::ResumeReady(std::int64_t frame, double gameTime)
{
    ++m_PassDepth;
    // Routines started during the pass have run their first step already and wait for a later
    // frame, so the pass covers only the ones that were there when it began.
    const std::size_t count = m_Entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!m_Entries[i].Running.IsValid()) {
            continue;
        }
        // Held here too: the routine may stop itself (or destroy its host) while it runs.
        const Routine running = m_Entries[i].Running;
        RoutinePromise& root = running.m_Handle.promise();
        if (IsReady(root.m_Wait, frame, gameTime)) {
            Resume(root);
        }
    }
    if (--m_PassDepth == 0 && m_HasHoles) {
        Compact();
    }
}

void RoutineScheduler::Compact()
{
    std::erase_if(m_Entries, [](const Entry& entry) { return !entry.Running.IsValid(); });
    m_HasHoles = false;
}

std::size_t RoutineScheduler::RunningCount() const
{
    std::size_t count = 0;
    for (const Entry& entry : m_Entries) {
        count += entry.Running.IsValid() ? 1 : 0;
    }
    return count;
}

} // namespace engine
