// Failed text opens, pictures that cannot be loaded, commands while shuffling,
// a spread with every card drawn.
#include <gtest/gtest.h>

#include "deckformat/card_files.h"
#include "tests/engine/spread_fixture.h"

namespace ovlanta::test {
namespace {

using K = ViewCall;
using SpreadFaults = SpreadTest;

// The call the view gets when a card's text file cannot be opened; the file named in it is checked
// separately.
const ViewCall kOpenFailed{K::Message, 0, "Невозможно открыть файл", "Ошибка", false};

bool IsSmallFace(const std::string& f) {
    return CardOfSmallFaceName(f).has_value();
}
bool IsLargeFace(const std::string& f) {
    return f.starts_with("card\\") && f != "card\\0000.jpg" && f != "card\\00000.jpg" &&
           !IsSmallFace(f);
}

// Type 5 texts exist, type 6 texts do not.
class TextMissing : public SpreadTest {
  protected:
    // Only type 5 texts are written and type 5 is selected, so draws succeed until a test selects
    // type 6.
    void SetUp() override {
        SpreadTest::SetUp();
        WriteDeckTexts({5});
        spread->SelectSpreadType(5);
    }
    void DrawOk(int times) {
        for (int i = 0; i < times; ++i) {
            spread->Start();
            spread->Stop();
        }
    }
};

// A type 6 draw whose file is missing still places the card and marks it drawn. It adds no reading
// and no large picture, and leaves Stop enabled so the draw can be retried. The retry with type 5
// draws another card and numbers it 2, because DrawCount did not advance on the failure.
TEST_F(TextMissing, CardStaysDrawnButReadingAndButtonsStay) {
    DrawOk(1);
    const std::string reading = spread->State().ReadingHistory;
    const std::string large = view->large;
    spread->SelectSpreadType(6);
    spread->Start();
    view->calls.clear();
    spread->Stop();

    const int v = LastFaceShown();
    ASSERT_NE(v, 0);
    EXPECT_EQ(view->calls,
              (std::vector<ViewCall>{{K::Place, LastPlaceShown(), SmallFaceName(v), {}, false, v},
                                     kOpenFailed}));
    const SpreadState& st = spread->State();
    EXPECT_EQ(st.CardDrawn[v], 1);
    EXPECT_EQ(CountOf(st.CardDrawn), 2);
    EXPECT_EQ(InvariantViolation(st), "");
    EXPECT_EQ(st.ReadingHistory, reading);
    EXPECT_EQ(view->large, large);
    EXPECT_TRUE(view->stopEnabled);
    // The message names the file that could not be opened.
    EXPECT_EQ(view->messageFile, TextFileName(kTextPrefix, v, 6));
    EXPECT_FALSE(view->startEnabled);

    // A further Stop draws again without a Start, under the same number.
    spread->SelectSpreadType(5);
    spread->Stop();
    EXPECT_EQ(CountOf(st.CardDrawn), 3);
    EXPECT_EQ(st.DrawCount, 2);
    EXPECT_TRUE(st.ReadingText.starts_with(Title(5) + "\r\n2."));
    EXPECT_TRUE(st.ReadingText.ends_with(reading));
    EXPECT_FALSE(view->stopEnabled);
    EXPECT_TRUE(view->startEnabled);
}

// After twenty-one good draws, a failing draw takes the last card. Both buttons are disabled
// before the message, since no card is left to retry with.
TEST_F(TextMissing, LastCardFailingLeavesTheSpreadFull) {
    DrawOk(21);
    spread->SelectSpreadType(6);
    spread->Start();
    view->calls.clear();
    spread->Stop();
    const int v = LastFaceShown();
    EXPECT_EQ(view->calls,
              (std::vector<ViewCall>{{K::Place, LastPlaceShown(), SmallFaceName(v), {}, false, v},
                                     {K::Stop, 0, {}, {}, false},
                                     {K::Start, 0, {}, {}, false},
                                     kOpenFailed}));
    EXPECT_TRUE(spread->AllCardsDrawn());

    // Nothing left to draw: Stop only confirms the full state; Start is refused.
    view->calls.clear();
    spread->Stop();
    EXPECT_EQ(view->calls,
              (std::vector<ViewCall>{{K::Stop, 0, {}, {}, false}, {K::Start, 0, {}, {}, false}}));
    view->calls.clear();
    spread->Start();
    EXPECT_TRUE(view->calls.empty());
    EXPECT_FALSE(spread->Shuffling());
    EXPECT_EQ(InvariantViolation(spread->State()), "");
}

// Stop stays enabled after each failure, so one Start can draw every card, with one message each,
// while DrawCount stays at 1.
TEST_F(TextMissing, FailuresCanDrawEveryCardWithinOneStart) {
    spread->SelectSpreadType(6);
    spread->Start();
    for (int i = 0; i < kCardCount; ++i) spread->Stop();
    const SpreadState& st = spread->State();
    EXPECT_TRUE(spread->AllCardsDrawn());
    EXPECT_EQ(view->messages, kCardCount);
    EXPECT_EQ(st.DrawCount, 1);
    EXPECT_EQ(InvariantViolation(st), "");

    view->calls.clear();
    spread->Stop();  // must not look for a card forever
    spread->Start();
    EXPECT_EQ(CountOf(st.SlotTaken), kCardCount);
    EXPECT_FALSE(view->startEnabled);
    EXPECT_FALSE(view->stopEnabled);
    EXPECT_FALSE(spread->Shuffling());

    // After a reset, Start works again and its count restarts at 1.
    spread->Reset();
    spread->Start();
    EXPECT_TRUE(spread->Shuffling());
    EXPECT_EQ(st.DrawCount, 1);
}

// Twenty-one failures are followed by one success. That success is entry 1 and fills the spread,
// so both buttons end off.
TEST_F(TextMissing, SuccessfulDrawOfTheLastCardBeforeTheTwentySecondStartEndsFull) {
    spread->SelectSpreadType(6);
    spread->Start();
    for (int i = 0; i < kCardCount - 1; ++i) spread->Stop();
    spread->SelectSpreadType(5);
    spread->Stop();
    EXPECT_TRUE(spread->AllCardsDrawn());
    EXPECT_EQ(spread->State().DrawCount, 1);
    EXPECT_TRUE(spread->State().ReadingText.starts_with(Title(5) + "\r\n1."));
    EXPECT_FALSE(view->startEnabled);
    EXPECT_FALSE(view->stopEnabled);
}

// The place picture fails after the card is already marked drawn. The exception leaves the worker
// ended, the reading unchanged and Stop enabled, and the next Stop draws another card as entry 2.
TEST_F(TextMissing, PlacePictureFailureEndsTheDrawAfterTheStateChanged) {
    DrawOk(1);
    const std::string reading = spread->State().ReadingHistory;
    view->failOn = IsSmallFace;
    spread->Start();
    view->calls.clear();
    EXPECT_THROW(spread->Stop(), PictureError);
    ASSERT_EQ(view->calls.size(), 1u);
    EXPECT_EQ(view->calls[0].kind, K::Place);
    const SpreadState& st = spread->State();
    EXPECT_FALSE(spread->Shuffling());
    EXPECT_EQ(CountOf(st.CardDrawn), 2);
    EXPECT_EQ(InvariantViolation(st), "");
    EXPECT_EQ(st.ReadingHistory, reading);
    EXPECT_TRUE(view->stopEnabled);

    view->failOn = nullptr;
    spread->Stop();
    EXPECT_EQ(CountOf(st.CardDrawn), 3);
    EXPECT_EQ(InvariantViolation(st), "");
    EXPECT_TRUE(st.ReadingText.starts_with(Title(5) + "\r\n2."));
    EXPECT_TRUE(view->startEnabled);
}

// With the large picture failing, the new reading is already stored and shown when the exception
// comes, since the Large call follows the Reading call.
TEST_F(TextMissing, LargePictureFailureKeepsTheNewReading) {
    view->failOn = IsLargeFace;
    spread->Start();
    view->calls.clear();
    EXPECT_THROW(spread->Stop(), PictureError);
    ASSERT_EQ(view->calls.size(), 3u);
    EXPECT_EQ(view->calls[1].kind, K::Reading);
    EXPECT_EQ(view->calls[2].kind, K::Large);
    EXPECT_TRUE(spread->State().ReadingHistory.starts_with(Title(5) + "\r\n1."));
    EXPECT_EQ(view->reading, spread->State().ReadingHistory);
    EXPECT_EQ(InvariantViolation(spread->State()), "");
}

// A reset whose first blank place fails throws after that single call, yet the spread state is
// already fully cleared.
TEST_F(TextMissing, ResetWithAFailingPictureStillClearsAllState) {
    DrawOk(3);
    spread->ShowDeck();
    view->failOn = [](const std::string& f) { return f == "card\\0000.jpg"; };
    view->calls.clear();
    EXPECT_THROW(spread->Reset(), PictureError);
    EXPECT_EQ(view->calls, (std::vector<ViewCall>{{K::Place, 1, "card\\0000.jpg", {}, false}}));
    ExpectSpreadCleared(spread->State());
}

// The reset throws on the blank large picture after the worker has ended and the drawn cards are
// cleared. Stop, still enabled, then finds no arrangement to draw from: it only swaps the buttons
// and draws nothing, and a normal draw works afterwards.
TEST_F(TextMissing, StopAfterAFailedResetDuringShufflingFindsNoArrangement) {
    DrawOk(2);
    spread->Start();
    view->failOn = [](const std::string& f) { return f == "card\\00000.jpg"; };
    EXPECT_THROW(spread->Reset(), PictureError);
    EXPECT_FALSE(spread->Shuffling());
    ASSERT_TRUE(view->stopEnabled);  // the reset never reached the buttons
    view->calls.clear();
    spread->Stop();
    EXPECT_EQ(view->calls,
              (std::vector<ViewCall>{{K::Stop, 0, {}, {}, false}, {K::Start, 0, {}, {}, true}}));
    EXPECT_EQ(CountOf(spread->State().CardDrawn), 0);
    EXPECT_EQ(InvariantViolation(spread->State()), "");

    view->failOn = nullptr;
    DrawOk(1);
    EXPECT_EQ(CountOf(spread->State().CardDrawn), 1);
}

// ShowDeck stops at card 12's face while place 11 already shows card 11. Start must still blank
// the table by resetting before it counts its draw.
TEST_F(TextMissing, ShowDeckFailingHalfWayIsStillClearedByTheNextStart) {
    DrawOk(1);
    view->failOn = [](const std::string& f) { return f == SmallFaceName(12); };
    EXPECT_THROW(spread->ShowDeck(), PictureError);
    EXPECT_EQ(view->places[11], SmallFaceName(11));
    view->failOn = nullptr;
    spread->Start();
    EXPECT_EQ(spread->State().DrawCount, 1);  // reset first, then counted
    EXPECT_EQ(view->places[11], "card\\0000.jpg");
    spread->Stop();
    EXPECT_EQ(CountOf(spread->State().CardDrawn), 1);
}

// Reset during shuffling must end the worker and zero the arrangement before it returns. This is
// repeated for fifty rounds because the worker's timing varies.
TEST_F(TextMissing, ResetWhileShufflingEndsTheWorkerFirst) {
    for (int round = 0; round < 50; ++round) {
        spread->Start();
        ASSERT_TRUE(spread->Shuffling());
        spread->Reset();
        ASSERT_FALSE(spread->Shuffling());
        ASSERT_EQ(spread->State().Arrangement, CardBytes{});
        spread->Start();
        spread->Stop();
        ASSERT_EQ(CountOf(spread->State().CardDrawn), 1) << round;
        ASSERT_EQ(spread->State().DrawCount, 1);
        spread->Reset();
    }
}

// A second Start makes no calls and counts no new draw. Type choice and ShowDeck are accepted
// while shuffling and leave the worker running.
TEST_F(TextMissing, StartWhileShufflingIsIgnored) {
    spread->Start();
    view->calls.clear();
    spread->Start();
    EXPECT_TRUE(view->calls.empty());
    EXPECT_EQ(spread->State().DrawCount, 1);
    // Commands that are allowed while shuffling leave the worker alone.
    spread->SelectSpreadType(5);
    spread->ShowDeck();
    EXPECT_TRUE(spread->Shuffling());
    spread->Stop();
    EXPECT_EQ(CountOf(spread->State().CardDrawn), 1);
    EXPECT_EQ(InvariantViolation(spread->State()), "");
}

// Each round builds its own view and spread. Even rounds call Shutdown twice, showing it ends the
// worker and can be repeated; odd rounds leave the running worker to the destructor.
TEST_F(SpreadFaults, ClosingWhileShufflingStopsTheWorker) {
    for (int round = 0; round < 20; ++round) {
        RecordingView v;
        auto s = std::make_unique<Spread>(v, std::chrono::milliseconds(0));
        s->Create();
        s->Activate();
        s->Start();
        ASSERT_TRUE(s->Shuffling());
        if (round % 2 == 0) {
            s->Shutdown();
            EXPECT_FALSE(s->Shuffling());
            s->Shutdown();
        }
        s.reset();  // the destructor joins a worker still running
    }
}

}  // namespace
}  // namespace ovlanta::test
