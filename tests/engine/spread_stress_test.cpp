// Thousands of random commands, some pictures and texts failing, with the
// spread's invariants checked after each.
#include <gtest/gtest.h>

#include <random>

#include "deckformat/card_files.h"
#include "tests/engine/spread_fixture.h"

namespace ovlanta::test {
namespace {

struct StressCase {
    unsigned seed;
    bool onlyEnabledButtons;  // as the window would: a disabled button cannot be clicked
};

void PrintTo(const StressCase& c, std::ostream* os) {
    *os << "seed " << c.seed << (c.onlyEnabledButtons ? ", clicks" : ", any call");
}

class SpreadStress : public SpreadTest, public ::testing::WithParamInterface<StressCase> {};

TEST_P(SpreadStress, InvariantsHoldAfterEveryCommand) {
    const StressCase param = GetParam();
    WriteDeckTexts({5, 7, 8, 9});  // type 6 texts are missing
    std::mt19937 rng(param.seed);
    std::uniform_int_distribution<int> percent(0, 99);
    bool picturesFail = false;
    view->failOn = [&](const std::string&) { return picturesFail && percent(rng) < 3; };

    std::size_t entries = 0;
    bool calm = false;
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        const SpreadState& st = spread->State();
        const int drawnBefore = CountOf(st.CardDrawn);
        const bool allDrawnBefore = spread->AllCardsDrawn();
        picturesFail = percent(rng) < 10;
        view->calls.clear();
        // Long calm stretches without resets let spreads run until they are full.
        if (step % 250 == 0) calm = percent(rng) < 50;
        int roll = percent(rng);
        if (calm && roll >= 60 && roll < 73 && percent(rng) < 95) roll = 80;
        try {
            if (roll < 30) {
                if (!param.onlyEnabledButtons || view->startEnabled) spread->Start();
            } else if (roll < 60) {
                if (!param.onlyEnabledButtons || view->stopEnabled) spread->Stop();
            } else if (roll < 68) {
                spread->Reset();
            } else if (roll < 73) {
                spread->ShowDeck();
            } else {
                spread->SelectSpreadType(5 + percent(rng) % 5);
            }
        } catch (const PictureError&) {
            // the window reports it; the spread goes on
        }

        bool cleared = false;
        int readings = 0;
        for (const auto& c : view->calls) {
            // A reset's first call, made even when a picture fails on it.
            cleared |= c.kind == ViewCall::Place && c.text == "card\\0000.jpg";
            readings += c.kind == ViewCall::Reading;
        }
        if (cleared) entries = 0;
        entries += readings;

        if (spread->Shuffling()) {
            // Only Start leaves a worker running, and it always reaches the buttons.
            ASSERT_TRUE(view->stopEnabled);
            ASSERT_FALSE(view->startEnabled);
            continue;
        }
        ASSERT_EQ(InvariantViolation(st), "");
        const int drawnAfter = CountOf(st.CardDrawn);
        if (!cleared) {
            ASSERT_GE(drawnAfter, drawnBefore);
            ASSERT_LE(drawnAfter, drawnBefore + 1);  // one draw at most per command
        }
        if (allDrawnBefore && !cleared) {
            ASSERT_EQ(drawnAfter, kCardCount);
        }
        ASSERT_LE(st.DrawCount, kCardCount);
        ASSERT_EQ(Occurrences(st.ReadingHistory, Rule()), entries);
        ASSERT_EQ(st.ReadingText, st.ReadingHistory);
        for (const auto& c : view->calls) {
            if (c.kind != ViewCall::Place) continue;
            // The card handed with a picture is the one its file shows.
            ASSERT_EQ(c.card, CardOfSmallFaceName(c.text).value_or(0)) << c;
            // A face on a place is either the deck laid out or a drawn card on a taken place.
            if (const auto card = CardOfSmallFaceName(c.text); card && st.DeckShown == 0) {
                ASSERT_EQ(st.CardDrawn[*card], 1);
                ASSERT_EQ(st.SlotTaken[c.number], 1);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SpreadStress,
                         ::testing::Values(StressCase{1, true}, StressCase{2, true},
                                           StressCase{3, false}, StressCase{4, false}),
                         [](const auto& info) {
                             return std::string(info.param.onlyEnabledButtons ? "Clicks"
                                                                              : "AnyCall") +
                                    std::to_string(info.param.seed);
                         });

}  // namespace
}  // namespace ovlanta::test
