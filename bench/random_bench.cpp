// The random source and the clocks it may reseed from.
#include <benchmark/benchmark.h>
#include <time.h>

#include "engine/random_source.h"

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace ovlanta {
namespace {

// Cost of one draw over a range of 22 from a default RandomSource, with one counter carried
// through every call.
void BM_NextRandom(benchmark::State& state) {
    RandomSource rs;
    std::int32_t counter = 0;
    std::uint32_t sink = 0;
    for (auto _ : state) {
        // Summing into sink keeps each result in use, so the call cannot be dropped.
        sink += NextRandom(rs, counter, 22);
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextRandom);

void BM_MonotonicClock(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(MonotonicClock());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MonotonicClock);

// The system clock read directly, to compare with MonotonicClock.
void BM_ClockGettimeMonotonic(benchmark::State& state) {
    for (auto _ : state) {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        benchmark::DoNotOptimize(ts);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClockGettimeMonotonic);

#if defined(__x86_64__)
// The raw time-stamp counter, built only on x86-64.
void BM_Rdtsc(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(__rdtsc());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Rdtsc);
#endif

}  // namespace
}  // namespace ovlanta
