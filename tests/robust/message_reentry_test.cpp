// The "cannot open" box is left up while the window takes clicks: a Stop
// clicked while it shows draws again (a second box beside the first), and a
// Reset clicked while both show clears the spread. Each draw has ended, its
// buttons set, before anything else runs, so answering the boxes afterwards
// changes nothing. Real boxes throughout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "deckformat/card_files.h"
#include "tests/harness/temp_deck.h"
#include "tests/harness/window_harness.h"
#include "tests/robust/window_checks.h"
#include "ui/main/Main.h"

namespace ovlanta::robust {

using test::TempDeck;

namespace {

int Drawn(const SpreadState& s) {
    return static_cast<int>(std::count(s.CardDrawn.begin() + 1, s.CardDrawn.end(), 1));
}

TEST(MessageReentry, ClicksWhileTheMessageShows) {
    TempDeck deck;
    for (int card = 1; card <= kCardCount; ++card) deck.Remove(TextFileName(kTextPrefix, card, 9));
    test::Program program(std::chrono::milliseconds{0}, test::Boxes::Real);
    Tmainw& w = program.W();
    const SpreadState& s = w.SpreadCommands().State();

    program.Start();
    program.Stop();
    ASSERT_EQ(test::MessageBoxesUp().size(), 1u);
    // Unanswered, and the draw is over: the buttons are where it leaves them.
    EXPECT_FALSE(w.SpreadCommands().Shuffling());
    EXPECT_FALSE(w.BtnStart->isEnabled());
    EXPECT_TRUE(w.BtnStop->isEnabled());
    EXPECT_EQ(Drawn(s), 1);
    EXPECT_EQ(CheckInvariants(w, false), "");

    QApplication::processEvents();
    program.Stop();
    ASSERT_EQ(test::MessageBoxesUp().size(), 2u);
    EXPECT_EQ(Drawn(s), 2);
    EXPECT_TRUE(w.BtnStop->isEnabled());
    EXPECT_EQ(CheckInvariants(w, false), "");

    program.Reset();
    for (QMessageBox* box : test::MessageBoxesUp()) box->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(QTest::qWaitFor([] { return test::MessageBoxesUp().empty(); }));
    EXPECT_EQ(CheckInvariants(w, true), "");
    EXPECT_EQ(Drawn(s), 0) << "the reset holds";
    EXPECT_TRUE(w.BtnStart->isEnabled());
    EXPECT_FALSE(w.BtnStop->isEnabled());

    for (int card = 1; card <= kCardCount; ++card)
        deck.WriteText(TextFileName(kTextPrefix, card, 9), TempDeck::TextOf(card, 9));
    program.Start();
    program.Stop();
    EXPECT_TRUE(test::MessageBoxesUp().empty());
    EXPECT_EQ(CheckInvariants(w, true), "");
    EXPECT_EQ(Drawn(s), 1);
}

}  // namespace
}  // namespace ovlanta::robust
