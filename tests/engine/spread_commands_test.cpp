// Create, Activate, spread type, Reset and ShowDeck.
#include <gtest/gtest.h>

#include "deckformat/card_files.h"
#include "tests/engine/spread_fixture.h"

namespace ovlanta::test {
namespace {

using K = ViewCall;
using SpreadCommands = SpreadTest;

TEST_F(SpreadCommands, CreateResetsTheTableInOrder) {
    RecordingView v;
    // The spread is built on its own RecordingView rather than the fixture's, so Create's calls
    // are recorded from the start.
    Spread s(v, std::chrono::milliseconds(0));
    s.Create();
    EXPECT_EQ(v.calls, ResetCalls());
    const SpreadState& st = s.State();
    // Every index 1..kCardCount holds that card's small face name.
    for (int n = 1; n <= kCardCount; ++n) EXPECT_EQ(st.FaceFileNames[n], SmallFaceName(n));
    EXPECT_EQ(st.TextPrefix, "text\\txt_");
    EXPECT_EQ(st.DeckShown, 0);
    EXPECT_EQ(st.SpreadType, 0);  // until the window is activated
    EXPECT_FALSE(s.Shuffling());
}

TEST_F(SpreadCommands, ActivateSelectsTypeNineAndLeavesTheSpread) {
    WriteDeckTexts({5});
    spread->SelectSpreadType(5);
    spread->Start();
    spread->Stop();
    // These snapshots are taken after one type 5 draw, to show that Activate changes none of them.
    const CardBytes drawn = spread->State().CardDrawn;
    const CardBytes taken = spread->State().SlotTaken;
    const CardBytes fixed = spread->State().FixedCards;
    const std::string history = spread->State().ReadingHistory;
    ASSERT_EQ(CountOf(drawn), 1);
    view->calls.clear();

    spread->Activate();
    // Activate issues Stop with false, Start with true, checks type 9 and clears the view, in that
    // order. DrawCount goes back to 0 while drawn cards, taken slots, pins and history stay.
    const std::vector<ViewCall> expected = {{K::Stop, 0, {}, {}, false},
                                            {K::Start, 0, {}, {}, true},
                                            {K::Check, 9, {}, {}, true},
                                            {K::Clear, 0, {}, {}, false}};
    EXPECT_EQ(view->calls, expected);
    const SpreadState& st = spread->State();
    EXPECT_EQ(st.SpreadType, 9);
    EXPECT_EQ(st.DrawCount, 0);
    EXPECT_EQ(st.CardDrawn, drawn);
    EXPECT_EQ(st.SlotTaken, taken);
    EXPECT_EQ(st.FixedCards, fixed);
    EXPECT_EQ(st.ReadingHistory, history);
}

TEST_F(SpreadCommands, SelectingATypeMovesTheOneCheckMark) {
    for (int code = kFirstSpreadType; code <= kLastSpreadType; ++code) {
        view->calls.clear();
        spread->SelectSpreadType(code);
        std::vector<ViewCall> expected;
        // Every type from 5 to 9 is unchecked first, the chosen one included. Only then is the
        // chosen code checked, so exactly one mark remains.
        for (int t = 5; t <= 9; ++t) expected.push_back({K::Check, t, {}, {}, false});
        expected.push_back({K::Check, code, {}, {}, true});
        EXPECT_EQ(view->calls, expected) << code;
        EXPECT_EQ(spread->State().SpreadType, code);
        for (int t = 5; t <= 9; ++t) EXPECT_EQ(view->checked[t], t == code) << code << " " << t;
    }
}

TEST_F(SpreadCommands, UnknownTypeCodesAreIgnored) {
    spread->SelectSpreadType(7);
    view->calls.clear();
    // Codes outside kFirstSpreadType..kLastSpreadType make no view calls and leave type 7
    // selected.
    for (int code : {0, 4, 10, -5}) spread->SelectSpreadType(code);
    EXPECT_TRUE(view->calls.empty());
    EXPECT_EQ(spread->State().SpreadType, 7);
}

TEST_F(SpreadCommands, TypeChangeMidSpreadKeepsTableAndReading) {
    WriteDeckTexts({5, 8});
    spread->SelectSpreadType(5);
    spread->Start();
    spread->Stop();
    const std::string reading = spread->State().ReadingHistory;
    const CardBytes drawn = spread->State().CardDrawn;
    spread->SelectSpreadType(8);
    EXPECT_EQ(spread->State().ReadingHistory, reading);
    EXPECT_EQ(spread->State().CardDrawn, drawn);
    spread->Start();
    spread->Stop();
    // DrawCount carries over from the type 5 draw, so the new entry is numbered 2. It is prepended
    // above the earlier reading.
    EXPECT_TRUE(spread->State().ReadingText.starts_with(Title(8) + "\r\n2."));
    EXPECT_TRUE(spread->State().ReadingText.ends_with(reading));
}

TEST_F(SpreadCommands, ResetClearsEverythingButTheSpreadType) {
    WriteDeckTexts({6});
    spread->SelectSpreadType(6);
    for (int i = 0; i < 3; ++i) {
        spread->Start();
        spread->Stop();
    }
    view->calls.clear();
    spread->Reset();
    // Reset issues the same view calls as Create but keeps the selected type and its check mark.
    EXPECT_EQ(view->calls, ResetCalls());
    const SpreadState& st = spread->State();
    ExpectSpreadCleared(st);
    EXPECT_EQ(st.SpreadType, 6);
    EXPECT_TRUE(view->checked[6]);
}

TEST_F(SpreadCommands, ShowDeckShowsEveryFaceOnItsPlaceAndNothingElse) {
    WriteDeckTexts({9});
    spread->Start();
    spread->Stop();
    const std::string reading = spread->State().ReadingHistory;
    const CardBytes drawn = spread->State().CardDrawn;
    const int drawCount = spread->State().DrawCount;
    view->calls.clear();

    spread->ShowDeck();
    std::vector<ViewCall> expected;
    for (int n = 1; n <= kCardCount; ++n)
        expected.push_back({K::Place, n, SmallFaceName(n), {}, false, n});
    EXPECT_EQ(view->calls, expected);
    EXPECT_EQ(spread->State().DeckShown, 1);
    EXPECT_EQ(spread->State().ReadingHistory, reading);
    EXPECT_EQ(spread->State().CardDrawn, drawn);
    EXPECT_EQ(spread->State().DrawCount, drawCount);
}

TEST_F(SpreadCommands, ShowDeckIsRefusedWhileShufflingAndTakenAfterTheDraw) {
    WriteDeckTexts({9});
    spread->Start();
    view->calls.clear();
    // While the worker shuffles, ShowDeck makes no view call and leaves DeckShown at 0.
    spread->ShowDeck();
    EXPECT_TRUE(view->calls.empty());
    EXPECT_EQ(spread->State().DeckShown, 0);
    EXPECT_TRUE(spread->Shuffling());

    // The draw then lays its card on a table of backs: one face, once.
    spread->Stop();
    int faces = 0;
    // A place counts as a face when CardOfSmallFaceName recognizes its name; every other place
    // shows a back.
    for (int n = 1; n <= kCardCount; ++n) faces += CardOfSmallFaceName(view->places[n]).has_value();
    EXPECT_EQ(faces, 1);
    EXPECT_EQ(InvariantViolation(spread->State()), "");

    spread->ShowDeck();
    EXPECT_EQ(spread->State().DeckShown, 1);
    for (int n = 1; n <= kCardCount; ++n) EXPECT_EQ(view->places[n], SmallFaceName(n));
}

TEST_F(SpreadCommands, StartAfterShowDeckResetsFirst) {
    WriteDeckTexts({9});
    spread->Start();
    spread->Stop();
    spread->Start();
    spread->Stop();
    spread->ShowDeck();
    view->calls.clear();

    spread->Start();
    // With the deck shown, Start first repeats the reset calls. Only then does it issue Start with
    // false and Stop with true, beginning a fresh spread at draw 1.
    std::vector<ViewCall> expected = ResetCalls();
    expected.push_back({K::Start, 0, {}, {}, false});
    expected.push_back({K::Stop, 0, {}, {}, true});
    EXPECT_EQ(view->calls, expected);
    EXPECT_EQ(spread->State().DeckShown, 0);
    EXPECT_EQ(spread->State().DrawCount, 1);
    EXPECT_TRUE(spread->Shuffling());
    spread->Stop();
    EXPECT_EQ(CountOf(spread->State().CardDrawn), 1);
    EXPECT_TRUE(spread->State().ReadingText.starts_with(Title(9) + "1."));
}

}  // namespace
}  // namespace ovlanta::test
