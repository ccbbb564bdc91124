// The event bus's raise and the scheduler's pass, each next to a baseline measured in the same
// run: direct calls to the same listeners, and an engine frame without the scheduler.
#include "src/core/EventHandler.h"
#include "src/core/Scheduler.h"
#include "engine/core/Runtime.h"
#include "engine/core/StartupHooks.h"
#include "support/AllocationScope.h"
#include "support/DirectCalls.h"
#include "support/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using chase::EventHandler;
using Listener = chase::bench::CountingListener;

void BM_EventBusRaise(benchmark::State& state)
{
    engine::StartupHooks::RunAll();
    std::vector<Listener> listeners(static_cast<std::size_t>(state.range(0)));
    for (Listener& listener : listeners) {
        EventHandler::Subscribe<int>("OnBenchValue", engine::Callback<void(int)>::Bind<&Listener::OnValue>(&listener));
    }
    EventHandler::Execute<int>("OnBenchValue", 1); // warm up
    chase::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        EventHandler::Execute<int>("OnBenchValue", 1);
        benchmark::DoNotOptimize(listeners.data());
    }
}

// The same raise through a declared event name, as the game raises its events: the name's hash
// is worked out at compile time, so the raise finds its list without hashing.
constexpr chase::EventName<int> OnBenchNamedValue{"OnBenchNamedValue"};

// A fresh bus with state.range(0) listeners of the declared event, raised once to warm up.
std::vector<Listener> SubscribeNamedListeners(const benchmark::State& state)
{
    engine::StartupHooks::RunAll();
    std::vector<Listener> listeners(static_cast<std::size_t>(state.range(0)));
    for (Listener& listener : listeners) {
        EventHandler::Subscribe(OnBenchNamedValue, engine::Callback<void(int)>::Bind<&Listener::OnValue>(&listener));
    }
    EventHandler::Execute(OnBenchNamedValue, 1);
    return listeners;
}

void BM_EventBusRaiseNamed(benchmark::State& state)
{
    std::vector<Listener> listeners = SubscribeNamedListeners(state);
    chase::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        EventHandler::Execute(OnBenchNamedValue, 1);
        benchmark::DoNotOptimize(listeners.data());
    }
}

// The declared-name raise and the direct calls to the same listeners, timed in alternating
// batches in one benchmark: the figure that stays put on a busy machine.
void BM_EventBusRaiseNamedAgainstDirect(benchmark::State& state)
{
    std::vector<Listener> listeners = SubscribeNamedListeners(state);
    chase::bench::AllocationScope allocations(state);
    chase::bench::RunPaired(
        state,
        [&] {
            EventHandler::Execute(OnBenchNamedValue, 1);
            benchmark::DoNotOptimize(listeners.data());
        },
        [&] {
            for (Listener& listener : listeners) {
                chase::bench::CallDirect(listener, 1);
            }
            benchmark::DoNotOptimize(listeners.data());
        });
}

void BM_EmptyFrame(benchmark::State& state)
{
    engine::StartupHooks::RunAll();
    engine::Runtime runtime(engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0});
    runtime.RunFrame();
    chase::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        runtime.RunFrame();
    }
}

void BM_FrameWithSchedulerPass(benchmark::State& state)
{
    engine::StartupHooks::RunAll();
    engine::Runtime runtime(engine::RuntimeSettings{.FixedFrameDelta = 1.0 / 60.0});
    Listener listener;
    // Pending events that never fall due during the run: every pass examines all of them.
    for (int i = 0; i < state.range(0); ++i) {
        chase::Scheduler::Schedule(1.0e9f, engine::Callback<void()>::Bind<&Listener::OnDue>(&listener));
    }
    runtime.RunFrame();
    chase::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        runtime.RunFrame();
    }
}

BENCHMARK(chase::bench::DirectCalls)->Arg(1)->Arg(8);
BENCHMARK(BM_EventBusRaise)->Arg(1)->Arg(8);
BENCHMARK(BM_EventBusRaiseNamed)->Arg(1)->Arg(8);
BENCHMARK(BM_EventBusRaiseNamedAgainstDirect)->Arg(8)->UseManualTime();
BENCHMARK(BM_EmptyFrame);
BENCHMARK(BM_FrameWithSchedulerPass)->Arg(8)->Arg(64);

} // namespace
