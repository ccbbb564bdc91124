// The engine's notification type against a plain loop of direct calls to the same listeners.
#include "engine/core/Notification.h"
#include "support/AllocationScope.h"
#include "support/DirectCalls.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Listener = chase::bench::CountingListener;

void BM_NotificationInvoke(benchmark::State& state)
{
    // Sized once and never grown: the callbacks are bound to the elements' addresses, which a
    // reallocation would leave dangling.
    std::vector<Listener> listeners(static_cast<std::size_t>(state.range(0)));
    engine::Notification<int> notification;
    for (Listener& listener : listeners) {
        notification.AddListener(engine::Callback<void(int)>::Bind<&Listener::OnValue>(&listener));
    }
    chase::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        notification.Invoke(1);
        // Lets the listeners' memory escape, so the compiler must treat their state as observed in
        // each iteration.
        benchmark::DoNotOptimize(listeners.data());
    }
}

// Both benchmarks take the same listener counts, so their times compare pair by pair.
BENCHMARK(chase::bench::DirectCalls)->Arg(1)->Arg(8);
BENCHMARK(BM_NotificationInvoke)->Arg(1)->Arg(8);

} // namespace
