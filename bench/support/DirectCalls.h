#pragma once

#include "support/AllocationScope.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace chase::bench {

// A listener that does a trivial amount of work per call, for dispatch benchmarks.
struct CountingListener {
    int Total = 0;
    void OnValue(int value) { Total += value; }
    void OnDue() { ++Total; }
};

// The baseline of dispatch benchmarks: the same work as direct, non-inlined member calls to
// state.range(0) listeners. Register it in each benchmark program so that it is measured in the
// same run as what it is compared with.
[[gnu::noinline]] inline void CallDirect(CountingListener& listener, int value) { listener.OnValue(value); }

inline void DirectCalls(benchmark::State& state)
{
    std::vector<CountingListener> listeners(static_cast<std::size_t>(state.range(0)));
    AllocationScope allocations(state);
    for (auto _ : state) {
        for (CountingListener& listener : listeners) {
            CallDirect(listener, 1);
        }
        benchmark::DoNotOptimize(listeners.data());
    }
}

} // namespace chase::bench
