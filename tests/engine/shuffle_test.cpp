#include "engine/shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "tests/engine/test_support.h"
#include "tests/shuffle_scan/shuffle_scan.h"

namespace ovlanta {
namespace {

// Empty when arr is a permutation of 1..22 that keeps every pinned card.
std::string PassViolation(const CardBytes& arr, const CardBytes& fixed) {
    bool seen[kCardCount + 1] = {};
    for (int p = 1; p <= kCardCount; ++p) {
        const int card = arr[p];
        if (card < 1 || card > kCardCount)
            return "position " + std::to_string(p) + " holds " + std::to_string(card);
        if (seen[card]) return "card " + std::to_string(card) + " dealt twice";
        seen[card] = true;
        if (fixed[p] != 0 && fixed[p] != card)
            return "pinned card moved from position " + std::to_string(p);
    }
    return {};
}

// A random set of pinned cards: k distinct cards at k distinct positions.
CardBytes RandomPins(std::mt19937& rng, int k) {
    std::array<int, kCardCount> cards{}, positions{};
    std::iota(cards.begin(), cards.end(), 1);
    std::iota(positions.begin(), positions.end(), 1);
    std::shuffle(cards.begin(), cards.end(), rng);
    std::shuffle(positions.begin(), positions.end(), rng);
    CardBytes fixed{};
    for (int i = 0; i < k; ++i) fixed[positions[i]] = static_cast<std::uint8_t>(cards[i]);
    return fixed;
}

TEST(IsUnique, CountsTheCardAtPAcrossAllPositions) {
    CardBytes arr{};
    for (int p = 1; p <= kCardCount; ++p) arr[p] = static_cast<std::uint8_t>(p);
    for (int p = 1; p <= kCardCount; ++p) EXPECT_TRUE(IsUnique(arr, p)) << p;
    arr[22] = 3;  // duplicate of position 3
    EXPECT_FALSE(IsUnique(arr, 3));
    EXPECT_FALSE(IsUnique(arr, 22));
    EXPECT_TRUE(IsUnique(arr, 4));
    arr[1] = 0;  // one empty position is unique; two are not
    EXPECT_TRUE(IsUnique(arr, 1));
    arr[2] = 0;
    EXPECT_FALSE(IsUnique(arr, 1));
}

// The fast pass must deal the very same cards as the scan from the same
// random numbers and leave the generator exactly where the scan leaves it.
TEST(ShuffleArrangement, DealsExactlyWhatTheScanDeals) {
    std::mt19937 rng(20240611);
    for (int trial = 0; trial < 3000; ++trial) {
        const int pinned = std::uniform_int_distribution<int>(0, kCardCount)(rng);
        SpreadState scan, fast;
        scan.FixedCards = fast.FixedCards = RandomPins(rng, pinned);
        scan.Random.clock = fast.Random.clock = &test::TestClock;
        scan.Random.state = fast.Random.state = static_cast<std::uint32_t>(rng());
        scan.ReseedCounter = fast.ReseedCounter = std::uniform_int_distribution<int>(0, 5)(rng);
        const std::uint64_t clockStart = rng();

        std::vector<CardBytes> scanPasses;
        test::ResetTestClock(clockStart);
        for (int pass = 0; pass < 4; ++pass) {
            ShuffleArrangementScan(scan);
            scanPasses.push_back(scan.Arrangement);
        }
        test::ResetTestClock(clockStart);
        for (int pass = 0; pass < 4; ++pass) {
            ShuffleArrangement(fast);
            ASSERT_EQ(fast.Arrangement, scanPasses[pass]) << "trial " << trial << " pass " << pass;
            ASSERT_EQ(PassViolation(fast.Arrangement, fast.FixedCards), "") << "trial " << trial;
        }
        ASSERT_EQ(fast.Random.state, scan.Random.state) << "trial " << trial;
        ASSERT_EQ(fast.ReseedCounter, scan.ReseedCounter) << "trial " << trial;
    }
}

TEST(ShuffleArrangement, WithNothingPinnedEveryPassIsAPermutation) {
    SpreadState s;
    s.Random.clock = &test::TestClock;
    test::ResetTestClock();
    CardBytes previous{};
    int changed = 0;
    for (int pass = 0; pass < 500; ++pass) {
        ShuffleArrangement(s);
        ASSERT_EQ(PassViolation(s.Arrangement, s.FixedCards), "") << pass;
        changed += s.Arrangement != previous;
        previous = s.Arrangement;
    }
    // The clock reseeds the generator, so passes keep dealing new orders.
    EXPECT_GT(changed, 490);
}

TEST(ShuffleArrangement, TheOneFreePositionGetsTheOneFreeCard) {
    for (int freePosition = 1; freePosition <= kCardCount; ++freePosition) {
        for (auto pass : {&ShuffleArrangement, &ShuffleArrangementScan}) {
            SpreadState s;
            s.Random.clock = &test::TestClock;
            // Card c pinned at position c, shifted by one so positions and cards differ.
            for (int p = 1; p <= kCardCount; ++p)
                s.FixedCards[p] = static_cast<std::uint8_t>(p % kCardCount + 1);
            const int freeCard = s.FixedCards[freePosition];
            s.FixedCards[freePosition] = 0;
            pass(s);
            EXPECT_EQ(s.Arrangement[freePosition], freeCard) << freePosition;
            EXPECT_EQ(PassViolation(s.Arrangement, s.FixedCards), "");
        }
    }
}

TEST(ShuffleArrangement, AllPinnedUsesNoRandomNumbers) {
    std::mt19937 rng(7);
    SpreadState s;
    s.FixedCards = RandomPins(rng, kCardCount);
    s.Random.state = 12345;
    s.ReseedCounter = 3;
    ShuffleArrangement(s);
    EXPECT_EQ(s.Arrangement, s.FixedCards);
    EXPECT_EQ(s.Random.state, 12345u);
    EXPECT_EQ(s.ReseedCounter, 3);
}

TEST(DrawSingleCard, EveryCardComesUpAndNoOtherNumber) {
    // The clock seeds each draw: over many draws each of the 22 cards comes
    // up, none far more often than its share.
    constexpr int kDraws = 4400;
    std::array<int, kCardCount + 1> seen{};
    for (int i = 0; i < kDraws; ++i) {
        const int card = DrawSingleCard(4);
        ASSERT_GE(card, 1);
        ASSERT_LE(card, kCardCount);
        ++seen[static_cast<std::size_t>(card)];
    }
    for (int card = 1; card <= kCardCount; ++card) {
        EXPECT_GT(seen[static_cast<std::size_t>(card)], 0) << card;
        EXPECT_LT(seen[static_cast<std::size_t>(card)], kDraws / kCardCount * 3) << card;
    }
}

}  // namespace
}  // namespace ovlanta
