// Broken data files against the real window: each row breaks one kind of
// file in a fresh deck, draws a card, and checks the outcome (an error report,
// the "cannot open" message, or a normal draw), that the state stays
// consistent, and that the next draw works once the file is good again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "deckformat/card_files.h"
#include "engine/reading.h"
#include "tests/harness/temp_deck.h"
#include "tests/harness/window_harness.h"
#include "tests/robust/bad_input_rows.h"
#include "tests/robust/window_checks.h"
#include "ui/kit/app_info.h"
#include "ui/main/Main.h"

namespace ovlanta::robust {
namespace {

namespace fs = std::filesystem;
using test::Program;
using test::SeenBox;

struct Drawn {
    int card = 0;
    int place = 0;
};

// The card and place the last command added, from the state before and after it.
Drawn NewlyDrawn(const SpreadState& s, const Snapshot& before) {
    Drawn d;
    for (int i = 1; i <= kCardCount; ++i) {
        if (s.CardDrawn[i] && before.arrays[static_cast<std::size_t>(i)] == 0) d.card = i;
        if (s.SlotTaken[i] && before.arrays[static_cast<std::size_t>(kCardCount + 1 + i)] == 0)
            d.place = i;
    }
    return d;
}

void ExpectBoxes(const std::vector<SeenBox>& boxes, Outcome outcome, const std::string& file) {
    switch (outcome) {
        case Outcome::Normal:
            for (const SeenBox& b : boxes)
                ADD_FAILURE() << "unexpected box: " << b.text.toStdString();
            break;
        case Outcome::PictureReport:
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
            EXPECT_EQ(boxes[0].title, kAppTitle);
            // The report names the file (as asked or as found on disk).
            EXPECT_TRUE(
                boxes[0].text.contains(
                    QString::fromStdString(fs::path(file).filename().string())) ||
                boxes[0].text.contains(QString::fromStdString(file.substr(file.rfind('\\') + 1))))
                << boxes[0].text.toStdString() << " does not name " << file;
            break;
        case Outcome::OpenFailed:
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].icon, QMessageBox::NoIcon);
            EXPECT_EQ(boxes[0].title.toStdString(), kOpenFailedCaption);
            EXPECT_EQ(boxes[0].text.toStdString(), kOpenFailedText);
            // Above the main window and not modal: the main window takes clicks.
            EXPECT_TRUE(boxes[0].mainEnabled);
            EXPECT_TRUE(boxes[0].parent);
            EXPECT_FALSE(boxes[0].modal);
            break;
    }
}

class BadInput : public ::testing::TestWithParam<Row> {};

TEST_P(BadInput, ReportsGoesOnAndDrawsAgain) {
    const Row& row = GetParam();
    TempDeck deck;
    row.breakFiles(deck);
    if (row.skipWhy) {
        const std::string why = row.skipWhy(deck);
        if (!why.empty()) GTEST_SKIP() << why;
    }
    Program program;
    Tmainw& w = program.W();
    ExpectBoxes(program.TakeBoxes(), row.atCreate, std::string(kSmallBackFile));
    EXPECT_EQ(CheckInvariants(w, false), "");
    ASSERT_TRUE(w.BtnStart->isEnabled()) << "the activation enables Start whatever Create met";

    const SpreadState& s = w.SpreadCommands().State();
    const Snapshot before = Take(w);
    program.Start();
    program.Stop();
    const Drawn d = NewlyDrawn(s, before);
    ASSERT_NE(d.card, 0) << "no card drawn";
    ASSERT_NE(d.place, 0) << "no place taken";
    EXPECT_EQ(CheckInvariants(w, false), "");

    const std::vector<SeenBox> boxes = program.TakeBoxes();
    std::string file;
    if (row.target == Target::SmallFaces) file = SmallFaceName(d.card);
    if (row.target == Target::LargeFaces) file = LargeFaceName(d.card);
    ExpectBoxes(boxes, row.atDraw, file);

    const long placeColour = CentreColour(w, d.place);
    if (row.atDraw == Outcome::Normal) {
        EXPECT_EQ(CheckInvariants(w, row.atCreate == Outcome::Normal), "");
        EXPECT_TRUE(SameColour(placeColour, TempDeck::ColourOf(d.card)));
        EXPECT_TRUE(SameColour(CentreColour(w, 23), TempDeck::ColourOf(d.card)));
        if (row.checkReading) row.checkReading(w.MText->toPlainText(), s.ReadingHistory);
    } else {
        // The command ended at the failure: the buttons stay as during the shuffle.
        EXPECT_FALSE(w.BtnStart->isEnabled());
        EXPECT_TRUE(w.BtnStop->isEnabled());
        const bool faceShown = row.target != Target::SmallFaces;
        EXPECT_TRUE(SameColour(placeColour, TempDeck::ColourOf(faceShown ? d.card : 0)))
            << "place " << d.place << " shows " << std::hex << placeColour;
        EXPECT_TRUE(SameColour(CentreColour(w, 23), TempDeck::LargeBackColour()))
            << "the large back stays";
        if (row.target == Target::LargeFaces)
            EXPECT_TRUE(
                QString::fromStdString(s.ReadingHistory).startsWith(QStringLiteral("Расклад")));
        else
            EXPECT_EQ(s.ReadingHistory, "");
    }

    // With good files again the program goes on: Stop draws at once if it is
    // still enabled, else a new Start and Stop.
    for (const std::string& name : NamesOf(row.target)) Restore(deck, name, row.target);
    const Snapshot mid = Take(w);
    if (!w.BtnStop->isEnabled()) program.Start();
    program.Stop();
    const Drawn next = NewlyDrawn(s, mid);
    EXPECT_TRUE(program.TakeBoxes().empty());
    ASSERT_NE(next.card, 0);
    EXPECT_NE(next.card, d.card);
    EXPECT_NE(next.place, d.place);
    EXPECT_TRUE(SameColour(CentreColour(w, next.place), TempDeck::ColourOf(next.card)));
    EXPECT_TRUE(SameColour(CentreColour(w, 23), TempDeck::ColourOf(next.card)));
    EXPECT_TRUE(w.BtnStart->isEnabled());
    EXPECT_FALSE(w.BtnStop->isEnabled());
    EXPECT_EQ(CheckInvariants(w, false), "");
}

std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInput, ::testing::ValuesIn(Rows()), RowName);

}  // namespace
}  // namespace ovlanta::robust
