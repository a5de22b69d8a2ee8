// Cards laid by hand: the same table, reading and buttons as drawn cards.
#include <gtest/gtest.h>

#include "deckformat/card_files.h"
#include "tests/engine/spread_fixture.h"

namespace ovlanta::test {
namespace {

using K = ViewCall;
using SpreadLay = SpreadTest;

// One recorded draw: its type, card, place and the exact calls it made, replayed later by hand.
struct Step {
    int type;
    int card;
    int place;
    std::vector<ViewCall> calls;  // what the draw or the laying showed
};

// Draws a full spread with types 5 + (k * 3) % 5, which gives 8, 6, 9, 7, 5 for k = 1..5. On a
// fresh spread it then lays each recorded card on its recorded place under the same type. The
// calls, reading, tables, count and buttons must all match the draw.
TEST_F(SpreadLay, HandLaidSpreadEqualsTheDrawnOneByteForByte) {
    WriteDeckTexts({5, 6, 7, 8, 9});
    std::vector<Step> drawn;
    for (int k = 1; k <= kCardCount; ++k) {
        const int type = 5 + (k * 3) % 5;
        spread->SelectSpreadType(type);
        spread->Start();
        view->calls.clear();
        spread->Stop();
        drawn.push_back({type, LastFaceShown(), LastPlaceShown(), TakeCalls()});
    }
    const SpreadState& d = spread->State();
    const CardBytes drawnCards = d.CardDrawn;
    const CardBytes drawnPlaces = d.SlotTaken;
    const std::string drawnReading = d.ReadingHistory;
    const int drawnCount = d.DrawCount;

    // A fresh spread on a fresh view; the deck files written above stay in the temporary
    // directory.
    NewSpread();
    for (const Step& step : drawn) {
        SCOPED_TRACE(step.card);
        spread->SelectSpreadType(step.type);
        view->calls.clear();
        ASSERT_TRUE(spread->LayCard(step.card, step.place));
        EXPECT_EQ(TakeCalls(), step.calls);
        EXPECT_EQ(InvariantViolation(spread->State()), "");
    }
    const SpreadState& laid = spread->State();
    EXPECT_EQ(laid.ReadingHistory, drawnReading);
    EXPECT_EQ(laid.ReadingText, drawnReading);
    EXPECT_EQ(laid.CardDrawn, drawnCards);
    EXPECT_EQ(laid.SlotTaken, drawnPlaces);
    EXPECT_EQ(laid.DrawCount, drawnCount);
    ASSERT_EQ(laid.Laid.size(), drawn.size());
    // Hand-laid cards are logged in order with card, place, type and the by-hand flag set.
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const LaidCard want{static_cast<std::uint8_t>(drawn[i].card),
                            static_cast<std::uint8_t>(drawn[i].place),
                            static_cast<std::uint8_t>(drawn[i].type), true};
        EXPECT_EQ(laid.Laid[i], want) << i;
    }
    EXPECT_FALSE(view->startEnabled);
    EXPECT_FALSE(view->stopEnabled);
    EXPECT_FALSE(spread->LayCard(1)) << "a full spread takes no more cards";
}

// Without a place, the lowest free place is taken. Card 12 goes to place 1 and card 3 is put on
// place 3 explicitly. Card 7 then fills place 2, and card 22 skips the taken place 3 for place 4.
TEST_F(SpreadLay, WithoutAPlaceTheLowestFreePlaceIsTaken) {
    WriteDeckTexts(5, "A\r\n");
    spread->SelectSpreadType(5);
    view->calls.clear();
    ASSERT_TRUE(spread->LayCard(12));
    // A hand-laid card makes the same calls as a drawn one: place, reading, large picture, then
    // Stop off and Start on.
    EXPECT_EQ(TakeCalls(),
              (std::vector<ViewCall>{
                  {K::Place, 1, SmallFaceName(12), {}, false, 12},
                  {K::Reading, 0, "Расклад на ситуацию\r\n1.A\r\n\r\n" + Rule(), {}, false},
                  {K::Large, 0, LargeFaceName(12), {}, false, 12},
                  {K::Stop, 0, {}, {}, false},
                  {K::Start, 0, {}, {}, true}}));
    ASSERT_TRUE(spread->LayCard(3, 3));
    ASSERT_TRUE(spread->LayCard(7));
    EXPECT_EQ(LastPlaceShown(), 2);
    ASSERT_TRUE(spread->LayCard(22));
    EXPECT_EQ(LastPlaceShown(), 4);
    EXPECT_EQ(spread->State().DrawCount, 4);
    EXPECT_EQ(InvariantViolation(spread->State()), "");
}

TEST_F(SpreadLay, RefusedLayingChangesNothing) {
    WriteDeckTexts({9});
    ASSERT_TRUE(spread->LayCard(4, 10));
    // Each refusal must make no calls and change no state. The cases are a card already out, a
    // taken place, a card outside 1..22, and a place above 22 or negative.
    struct Case {
        const char* name;
        int card;
        int place;
    } const cases[] = {
        {"card already on the table", 4, 0},
        {"place taken", 5, 10},
        {"card 0", 0, 0},
        {"card 23", 23, 0},
        {"place 23", 5, 23},
        {"negative place", 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = spread->State().ReadingHistory;
        view->calls.clear();
        EXPECT_FALSE(spread->LayCard(c.card, c.place));
        EXPECT_TRUE(view->calls.empty());
        EXPECT_EQ(spread->State().ReadingHistory, before);
        EXPECT_EQ(spread->State().DrawCount, 1);
        EXPECT_EQ(CountOf(spread->State().CardDrawn), 1);
    }
    // Laying is also refused while shuffling; the final Stop ends the worker started here.
    spread->Start();
    view->calls.clear();
    EXPECT_FALSE(spread->LayCard(5)) << "refused while shuffling";
    EXPECT_TRUE(view->calls.empty());
    EXPECT_TRUE(spread->Shuffling());
    spread->Stop();
}

// Eleven hand-laid cards with no place given take cards 1..11 and places 1..11, so every draw that
// follows must land above 11.
TEST_F(SpreadLay, DrawsAfterHandLaidCardsNeverRepeatThem) {
    WriteDeckTexts({9});
    for (int card : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) ASSERT_TRUE(spread->LayCard(card));
    for (int k = 12; k <= kCardCount; ++k) {
        spread->Start();
        spread->Stop();
        EXPECT_GT(LastFaceShown(), 11);
        EXPECT_GT(LastPlaceShown(), 11);
        ASSERT_EQ(InvariantViolation(spread->State()), "") << k;
    }
    EXPECT_TRUE(spread->AllCardsDrawn());
    EXPECT_EQ(spread->State().DrawCount, kCardCount);
    // The log keeps laid and drawn cards in one sequence, with the by-hand flag set only for the
    // first eleven.
    const std::vector<LaidCard>& order = spread->State().Laid;
    ASSERT_EQ(order.size(), std::size_t{kCardCount});
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i].ByHand, i < 11) << i;
        if (i < 11) {
            EXPECT_EQ(order[i].Card, i + 1);
        }
    }
    // A reset starts a spread of its own: no cards, a new serial.
    const std::uint32_t serial = spread->State().SpreadSerial;
    spread->Reset();
    EXPECT_TRUE(spread->State().Laid.empty());
    EXPECT_NE(spread->State().SpreadSerial, serial);
}

// After ShowDeck, a laid card first triggers the complete reset sequence. It then lands on place 1
// of the cleared table, with the deck no longer shown.
TEST_F(SpreadLay, AfterTheDeckWasShownTheTableIsClearedFirst) {
    WriteDeckTexts({9});
    spread->ShowDeck();
    view->calls.clear();
    ASSERT_TRUE(spread->LayCard(8));
    std::vector<ViewCall> calls = TakeCalls();
    const std::vector<ViewCall> reset = ResetCalls();
    ASSERT_GT(calls.size(), reset.size());
    EXPECT_EQ(std::vector<ViewCall>(calls.begin(), calls.begin() + reset.size()), reset);
    EXPECT_EQ(calls[reset.size()], (ViewCall{K::Place, 1, SmallFaceName(8), {}, false, 8}));
    EXPECT_EQ(spread->State().DeckShown, 0);
    EXPECT_EQ(CountOf(spread->State().CardDrawn), 1);
}

}  // namespace
}  // namespace ovlanta::test
