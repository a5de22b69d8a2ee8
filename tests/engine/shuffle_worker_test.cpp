#include "engine/shuffle_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "tests/engine/test_support.h"

namespace ovlanta {
namespace {

bool IsPermutationKeeping(const CardBytes& arr, const CardBytes& fixed) {
    bool seen[kCardCount + 1] = {};
    for (int p = 1; p <= kCardCount; ++p) {
        const int c = arr[p];
        if (c < 1 || c > kCardCount || seen[c]) return false;
        if (fixed[p] != 0 && fixed[p] != c) return false;
        seen[c] = true;
    }
    return true;
}

TEST(ShuffleWorker, StopRightAfterStartStillFindsACompletedPass) {
    SpreadState s;
    s.FixedCards[5] = 17;
    s.FixedCards[22] = 1;
    for (int round = 0; round < 300; ++round) {
        s.Arrangement.fill(0);
        s.ArrangementReady = false;
        StartWorker(s);
        ASSERT_TRUE(WorkerRunning(s));
        StopWorker(s);
        ASSERT_FALSE(WorkerRunning(s));
        ASSERT_EQ(s.WorkerIdle.load(), 1);
        ASSERT_TRUE(s.ArrangementReady) << round;
        ASSERT_TRUE(IsPermutationKeeping(s.Arrangement, s.FixedCards)) << round;
    }
}

TEST(ShuffleWorker, KeepsShufflingUntilStopped) {
    SpreadState s;
    s.Random.clock = &test::TestClock;
    test::ResetTestClock();
    StartWorker(s);
    // A pass reads the clock about 16 times; far more readings mean many passes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (test::TestClockReadings() < 2000 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(test::TestClockReadings(), 2000u);
    EXPECT_EQ(s.WorkerIdle.load(), 0);  // still in its loop
    StopWorker(s);
    EXPECT_TRUE(IsPermutationKeeping(s.Arrangement, s.FixedCards));
}

// A clock the test can hold: a worker reading it while held waits inside the
// reading, that is in the middle of a pass, until the test lets it go.
std::atomic<bool> clockHeld{false};
std::atomic<bool> workerHeld{false};

std::uint64_t HoldingClock() {
    while (clockHeld.load()) {
        workerHeld.store(true);
        std::this_thread::yield();
    }
    return test::TestClock();
}

template <typename Condition>
bool WaitUntil(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Stop comes back only once the pass in progress has ended, so nothing
// shuffles after it and the arrangement it leaves is a whole one.
TEST(ShuffleWorker, StopWaitsForThePassInProgress) {
    SpreadState s;
    s.Random.clock = &HoldingClock;
    test::ResetTestClock();
    workerHeld = false;
    clockHeld = true;
    StartWorker(s);
    std::atomic<bool> stopReturned{false};
    std::thread stopper;
    // Whatever fails below, the worker is let go and stopped before s goes.
    struct Cleanup {
        SpreadState& s;
        std::thread& stopper;
        ~Cleanup() {
            clockHeld = false;
            if (stopper.joinable()) stopper.join();
            StopWorker(s);
        }
    } cleanup{s, stopper};

    ASSERT_TRUE(WaitUntil([] { return workerHeld.load(); })) << "the worker never read the clock";
    stopper = std::thread([&] {
        StopWorker(s);
        stopReturned = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return s.StopRequested.load() == 1; }));
    // Not coming back is only seen by waiting; a Stop that does not wait
    // returns within microseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(stopReturned.load()) << "Stop returned while a pass was still shuffling";

    clockHeld = false;
    ASSERT_TRUE(WaitUntil([&] { return stopReturned.load(); }));
    stopper.join();
    EXPECT_FALSE(WorkerRunning(s));
    EXPECT_EQ(s.WorkerIdle.load(), 1);
    EXPECT_TRUE(s.ArrangementReady) << "the held pass was abandoned";
    EXPECT_TRUE(IsPermutationKeeping(s.Arrangement, s.FixedCards));
}

TEST(ShuffleWorker, StopWithoutAWorkerDoesNothing) {
    SpreadState s;
    s.StopRequested.store(0);
    StopWorker(s);
    EXPECT_FALSE(WorkerRunning(s));
    EXPECT_EQ(s.StopRequested.load(), 0);
    EXPECT_FALSE(s.ArrangementReady);
}

}  // namespace
}  // namespace ovlanta
