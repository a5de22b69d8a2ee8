/*
 * Tests NextRandom and MonotonicClock. NextRandom is a linear congruential generator that maps its
 * 32-bit state into 0..n-1 and reseeds from an injectable clock on every fifth call after the
 * first five. MonotonicClock is the clock it reads by default. ScriptedClock replaces that clock
 * so each test sets the value read and can count the readings.
 */
#include "engine/random_source.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovlanta {
namespace {

// These are shared by all tests here; SetUp clears the readings but not clockValue.
std::vector<std::uint64_t> clockReadings;
std::uint64_t clockValue = 0;

std::uint64_t ScriptedClock() {
    clockReadings.push_back(clockValue);
    return clockValue;
}

class RandomSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clockReadings.clear();
        rs.clock = &ScriptedClock;
    }
    RandomSource rs;
    std::int32_t counter = 0;
};

TEST_F(RandomSourceTest, FirstCallFromZeroReturnsZeroAndLeavesStateOne) {
    EXPECT_EQ(NextRandom(rs, counter, 22), 0u);
    EXPECT_EQ(rs.state, 1u);
    EXPECT_EQ(counter, 1);
    EXPECT_TRUE(clockReadings.empty());
}

TEST_F(RandomSourceTest, KnownSequenceFromZero) {
    // state <- state * 0x08088405 + 1, result = high half of state * 22
    const std::uint32_t states[] = {1u, 134775814u, 3698175007u, 870078620u, 1172187917u};
    // The first state is 0*134775813+1 = 1, whose product with 22 has a high half of 0. The third
    // state, 3698175007, times 22 is 81359850154, whose high half is 18.
    const std::uint32_t results[] = {0, 0, 18, 4, 6};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(NextRandom(rs, counter, 22), results[i]) << i;
        EXPECT_EQ(rs.state, states[i]) << i;
    }
}

TEST_F(RandomSourceTest, ResultNeverReachesN) {
    // With the largest state the result is floor((2^32-1)*22/2^32) = 21, one below n; with n=1 it
    // is 0.
    rs.state = 0x4d60ae66u;  // advances to 0xFFFFFFFF, the largest state
    EXPECT_EQ(NextRandom(rs, counter, 22), 21u);
    EXPECT_EQ(rs.state, 0xFFFFFFFFu);
    rs.state = 0x4d60ae66u;
    EXPECT_EQ(NextRandom(rs, counter, 1), 0u);
}

TEST_F(RandomSourceTest, SixthCallReseedsFromTheLowClockBitsAndFifthDoesNot) {
    clockValue = 0xABCDEF0100000007ull;
    for (int call = 1; call <= 5; ++call) NextRandom(rs, counter, 22);
    EXPECT_TRUE(clockReadings.empty());
    EXPECT_EQ(counter, 5);

    // Only the low 32 bits of the clock value, 7, become the state, which then advances once; the
    // counter restarts at 1.
    const std::uint32_t r = NextRandom(rs, counter, 22);
    ASSERT_EQ(clockReadings.size(), 1u);
    EXPECT_EQ(rs.state, 943430692u);  // 7 * 134775813 + 1
    EXPECT_EQ(r, 4u);
    EXPECT_EQ(counter, 1);

    // Then every fifth call: 11, 16, ...
    for (int call = 7; call <= 10; ++call) NextRandom(rs, counter, 22);
    EXPECT_EQ(clockReadings.size(), 1u);
    NextRandom(rs, counter, 22);
    EXPECT_EQ(clockReadings.size(), 2u);
    for (int call = 12; call <= 16; ++call) NextRandom(rs, counter, 22);
    EXPECT_EQ(clockReadings.size(), 3u);
}

TEST(MonotonicClockTest, AdvancesBetweenCalls) {
    std::uint64_t previous = MonotonicClock();
    int changes = 0;
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t now = MonotonicClock();
        ASSERT_GE(now, previous);
        changes += static_cast<std::uint32_t>(now) != static_cast<std::uint32_t>(previous);
        previous = now;
    }
    // Fine enough that back-to-back readings differ in their low 32 bits nearly always.
    EXPECT_GT(changes, 900);
}

}  // namespace
}  // namespace ovlanta
