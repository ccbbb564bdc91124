/*
 * Counts the allocations made between its construction and its destruction and divides them by the
 * iterations run, so it is declared after set-up and warm-up, just before the timed loop, to keep
 * theirs out.
 */
#pragma once

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace chase::bench {

using chase::testing::AllocationCount;

// Reports "allocs/iter" for the timed loop of a benchmark.
class AllocationScope {
public:
    explicit AllocationScope(benchmark::State& state) : m_State(state), m_Start(AllocationCount()) {}
    ~AllocationScope()
    {
        const auto iterations = static_cast<double>(m_State.iterations());
        m_State.counters["allocs/iter"] =
            iterations > 0 ? static_cast<double>(AllocationCount() - m_Start) / iterations : 0.0;
    }

private:
    benchmark::State& m_State;
    std::uint64_t m_Start;
};

} // namespace chase::bench
