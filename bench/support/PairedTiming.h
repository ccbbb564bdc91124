#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace chase::bench {

// Times a subject and its baseline in alternating batches inside one benchmark, so that other
// work on a shared machine slows both alike instead of whichever ran while the machine was busy.
// Each side keeps its fastest batch: what other work adds to a batch is never negative, so the
// fastest one is the closest to the cost itself. Reports, per call, "subject_ns", "baseline_ns"
// and their "ratio"; the benchmark's own time is the subject's batches (register it with
// UseManualTime()).
template <typename Subject, typename Baseline>
void RunPaired(benchmark::State& state, Subject&& subject, Baseline&& baseline, int batch = 256)
{
    using Clock = std::chrono::steady_clock;
    const auto timeBatch = [batch](auto& calls) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < batch; ++i) {
            calls();
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double bestSubject = std::numeric_limits<double>::infinity();
    double bestBaseline = std::numeric_limits<double>::infinity();
    bool subjectFirst = true;
    for (auto _ : state) {
        // Alternating which side goes first keeps either from always finding the caches as the
        // other left them.
        double subjectTime = 0.0;
        double baselineTime = 0.0;
        if (subjectFirst) {
            subjectTime = timeBatch(subject);
            baselineTime = timeBatch(baseline);
        } else {
            baselineTime = timeBatch(baseline);
            subjectTime = timeBatch(subject);
        }
        subjectFirst = !subjectFirst;
        bestSubject = std::min(bestSubject, subjectTime);
        bestBaseline = std::min(bestBaseline, baselineTime);
        state.SetIterationTime(subjectTime);
    }
    if (bestBaseline > 0.0 && bestSubject < std::numeric_limits<double>::infinity()) {
        state.counters["subject_ns"] = bestSubject / batch * 1e9;
        state.counters["baseline_ns"] = bestBaseline / batch * 1e9;
        state.counters["ratio"] = bestSubject / bestBaseline;
    }
}

} // namespace chase::bench
