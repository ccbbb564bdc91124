// The engine's notification type against a plain loop of direct calls to the same listeners.
#include "engine/core/Notification.h"
#include "support/AllocationScope.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Listener {
    int Total = 0;
    void OnValue(int value) { Total += value; }
};

// Baseline: the same work as direct, non-inlined member calls.
__attribute__((noinline)) void CallDirect(Listener& listener, int value) { listener.OnValue(value); }

void BM_DirectCalls(benchmark::State& state)
{
    std::vector<Listener> listeners(static_cast<std::size_t>(state.range(0)));
    chase::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        for (Listener& listener : listeners) {
            CallDirect(listener, 1);
        }
        benchmark::DoNotOptimize(listeners.data());
    }
}

void BM_NotificationInvoke(benchmark::State& state)
{
    std::vector<Listener> listeners(static_cast<std::size_t>(state.range(0)));
    engine::Notification<int> notification;
    for (Listener& listener : listeners) {
        notification.AddListener(engine::Callback<void(int)>::Bind<&Listener::OnValue>(&listener));
    }
    chase::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        notification.Invoke(1);
        benchmark::DoNotOptimize(listeners.data());
    }
}

BENCHMARK(BM_DirectCalls)->Arg(1)->Arg(8);
BENCHMARK(BM_NotificationInvoke)->Arg(1)->Arg(8);

} // namespace
