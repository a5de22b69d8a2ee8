#include "engine/shuffle_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    const auto readings = test::TestClockReadings();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(test::TestClockReadings(), readings);  // and nothing shuffles after the stop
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
