// Shuffle passes per second, the set-based pass beside the scan, with the real clock.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "engine/shuffle.h"
#include "tests/shuffle_scan/shuffle_scan.h"

namespace ovlanta {
namespace {

using Pass = void (*)(SpreadState&);

// Fixes `pinned` distinct cards to distinct places, both drawn from a generator seeded with 2,024.
// Every call with the same count therefore pins the same cards; all other places are left at 0.
void PinCards(SpreadState& s, int pinned) {
    std::mt19937 rng(2024);
    std::array<int, kCardCount> cards{}, positions{};
    std::iota(cards.begin(), cards.end(), 1);
    std::iota(positions.begin(), positions.end(), 1);
    std::shuffle(cards.begin(), cards.end(), rng);
    std::shuffle(positions.begin(), positions.end(), rng);
    s.FixedCards.fill(0);
    for (int i = 0; i < pinned; ++i)
        s.FixedCards[positions[i]] = static_cast<std::uint8_t>(cards[i]);
}

std::uint64_t replayTick = 0;
// A replayable clock: the nth reading is n times 2,654,435,761, wrapping in 64 bits. Once
// replayTick is reset, both passes see the same sequence of reseed inputs.
std::uint64_t ReplayClock() {
    return ++replayTick * 2654435761u;
}

// Both passes must deal the same cards from the same numbers, or the comparison means nothing.
bool SameDeals(int pinned) {
    SpreadState a, b;
    PinCards(a, pinned);
    PinCards(b, pinned);
    a.Random.clock = b.Random.clock = &ReplayClock;
    // Resetting the tick before each run gives the scan and the set-based pass identical clock
    // readings.
    replayTick = 0;
    std::vector<CardBytes> scan;
    for (int i = 0; i < 1000; ++i) {
        ShuffleArrangementScan(a);
        scan.push_back(a.Arrangement);
    }
    replayTick = 0;
    for (int i = 0; i < 1000; ++i) {
        ShuffleArrangement(b);
        // Compares each deal of the set-based pass with the scan's deal at the same step; the
        // first difference fails the check.
        if (b.Arrangement != scan[static_cast<std::size_t>(i)]) return false;
    }
    // Besides equal deals, both passes must end with the same generator state and reseed count, so
    // neither used more random numbers than the other.
    return a.Random.state == b.Random.state && a.ReseedCounter == b.ReseedCounter;
}

// CLOCK_MONOTONIC straight, to see what the clock choice is worth.
std::uint64_t ClockGettimeClock() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

// The clock defaults to the engine's MonotonicClock; the ClockGettime variants change only the
// clock.
template <Pass pass, ClockFn clock = &MonotonicClock>
void BM_Pass(benchmark::State& state) {
    const int pinned = static_cast<int>(state.range(0));
    // Each benchmark first checks that the two passes agree at its pinned count, and is skipped if
    // they differ.
    if (!SameDeals(pinned)) {
        state.SkipWithError("passes deal different cards");
        return;
    }
    SpreadState s;
    // The timed loop uses the real clock, unlike the replay clock used in the agreement check.
    s.Random.clock = clock;
    PinCards(s, pinned);
    for (auto _ : state) {
        pass(s);
        benchmark::DoNotOptimize(s.Arrangement);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("passes");
}

BENCHMARK(BM_Pass<&ShuffleArrangement>)->Name("BM_ShuffleArrangement")->Arg(0)->Arg(11)->Arg(21);
BENCHMARK(BM_Pass<&ShuffleArrangementScan>)
    ->Name("BM_ShuffleArrangementScan")
    ->Arg(0)
    ->Arg(11)
    ->Arg(21);
BENCHMARK(BM_Pass<&ShuffleArrangement, &ClockGettimeClock>)
    ->Name("BM_ShuffleArrangement_ClockGettime")
    ->Arg(0);
BENCHMARK(BM_Pass<&ShuffleArrangementScan, &ClockGettimeClock>)
    ->Name("BM_ShuffleArrangementScan_ClockGettime")
    ->Arg(0);

}  // namespace
}  // namespace ovlanta
