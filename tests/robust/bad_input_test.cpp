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
#include "deckformat/text_file.h"
#include "engine/reading.h"
#include "tests/harness/window_harness.h"
#include "tests/robust/bad_files.h"
#include "tests/robust/deck.h"
#include "tests/robust/window_checks.h"
#include "ui/Main.h"
#include "ui/app_info.h"

namespace ovlanta::robust {
namespace {

namespace fs = std::filesystem;
using test::Program;
using test::SeenBox;

// Which deck files a row breaks: all of a kind, so whichever card is drawn meets it.
enum class Target { SmallFaces, LargeFaces, SmallBack, Type9Texts };
enum class Outcome { Normal, PictureReport, OpenFailed };

std::vector<std::string> NamesOf(Target target) {
    std::vector<std::string> names;
    if (target == Target::SmallBack) return {std::string(kSmallBackFile)};
    for (int card = 1; card <= kCardCount; ++card) {
        switch (target) {
            case Target::SmallFaces:
                names.push_back(SmallFaceName(card));
                break;
            case Target::LargeFaces:
                names.push_back(LargeFaceName(card));
                break;
            case Target::Type9Texts:
                names.push_back(TextFileName(kTextPrefix, card, 9));
                break;
            case Target::SmallBack:
                break;
        }
    }
    return names;
}

// The good file the deck holds under a name, to put back after the row.
void Restore(const TempDeck& deck, const std::string& name, Target target) {
    switch (target) {
        case Target::Type9Texts:
            deck.WriteText(name, TempDeck::TextOf(std::stoi(name.substr(kTextPrefix.size())), 9));
            break;
        case Target::SmallBack:
            deck.Write(name, TempDeck::Jpeg(75, 136, TempDeck::ColourOf(0)));
            break;
        case Target::SmallFaces:
            deck.Write(name,
                       TempDeck::Jpeg(75, 136, TempDeck::ColourOf(*CardOfSmallFaceName(name))));
            break;
        case Target::LargeFaces:  // "card\N.jpg"
            deck.Write(name,
                       TempDeck::Jpeg(150, 272, TempDeck::ColourOf(std::stoi(name.substr(5)))));
            break;
    }
}

// Puts the same content under every name; large contents are shared through hard links.
void PutEverywhere(const TempDeck& deck, Target target, const Bytes& bytes) {
    const fs::path shared = deck.Root() / "shared.bin";
    deck.Write("shared.bin", bytes);
    for (const std::string& name : NamesOf(target)) {
        deck.Remove(name);
        fs::create_hard_link(shared, deck.PathOf(name));
    }
}

Bytes GoodSmallFace() {
    return TempDeck::Jpeg(75, 136, TempDeck::ColourOf(1));
}
Bytes TextBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

struct Row {
    const char* name;
    Target target;
    std::function<void(const TempDeck&)> breakFiles;
    Outcome atCreate;
    Outcome atDraw;
    // For a normal draw: what the newest entry's lines must be after the title line.
    std::function<void(const QString& memo, const std::string& reading)> checkReading;
    // Why the row cannot be made on this machine, or empty.
    std::function<std::string(const TempDeck&)> skipWhy = {};
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

void Put(Target t, const TempDeck& d, const Bytes& b) {
    PutEverywhere(d, t, b);
}

// A type 9 text whose first line is length bytes long, then a second line.
Row LongLineRow(const char* name, std::size_t length,
                std::function<std::string(const TempDeck&)> skipWhy) {
    return {name,
            Target::Type9Texts,
            [length](const TempDeck& d) {
                Bytes text(length + 3, 'x');
                text[length] = '\r';
                text[length + 1] = '\n';
                text[length + 2] = 'y';
                Put(Target::Type9Texts, d, text);
            },
            Outcome::Normal,
            Outcome::Normal,
            [length](const QString& memo, const std::string& reading) {
                const std::string entry =
                    "Расклад самостоятельный\r\n1." + std::string(length, 'x') + "\r\n=";
                EXPECT_EQ(reading.compare(0, entry.size(), entry), 0)
                    << "the whole first line, and only it";
                EXPECT_EQ(memo.indexOf(QLatin1Char('y')), -1);
                EXPECT_GT(memo.size(), static_cast<qsizetype>(length));
            },
            std::move(skipWhy)};
}

std::vector<Row> Rows() {
    using T = Target;
    using O = Outcome;
    const auto removeAll = [](T t) {
        return [t](const TempDeck& d) {
            for (const auto& n : NamesOf(t)) d.Remove(n);
        };
    };
    const auto firstEntryLine = [](QString expected) {
        return [expected](const QString& memo, const std::string&) {
            const QStringList lines = memo.split(QLatin1Char('\n'));
            ASSERT_GE(lines.size(), 3);
            EXPECT_EQ(lines[0], QStringLiteral("Расклад самостоятельный"));
            EXPECT_EQ(lines[1], expected);
            EXPECT_TRUE(lines[2].startsWith(
                QString::fromUtf8(kSeparatorRule.data(), kSeparatorRule.size())));
        };
    };
    return {
        {"missing small face",
         T::SmallFaces,
         removeAll(T::SmallFaces),
         O::Normal,
         O::PictureReport,
         {}},
        {"zero-byte small face",
         T::SmallFaces,
         [](const TempDeck& d) { Put(T::SmallFaces, d, {}); },
         O::Normal,
         O::PictureReport,
         {}},
        {"truncated small face",
         T::SmallFaces,
         [](const TempDeck& d) { Put(T::SmallFaces, d, Truncated(GoodSmallFace())); },
         O::Normal,
         O::PictureReport,
         {}},
        {"corrupt small face",
         T::SmallFaces,
         [](const TempDeck& d) { Put(T::SmallFaces, d, JpegWithUndefinedTable(GoodSmallFace())); },
         O::Normal,
         O::PictureReport,
         {}},
        {"PNG named .jpg",
         T::SmallFaces,
         [](const TempDeck& d) { Put(T::SmallFaces, d, Png()); },
         O::Normal,
         O::PictureReport,
         {}},
        {"small face claiming 60000 x 60000",
         T::SmallFaces,
         [](const TempDeck& d) { Put(T::SmallFaces, d, JpegClaimingHugeSize(GoodSmallFace())); },
         O::Normal,
         O::PictureReport,
         {}},
        {"missing large face",
         T::LargeFaces,
         removeAll(T::LargeFaces),
         O::Normal,
         O::PictureReport,
         {}},
        {"missing small back",
         T::SmallBack,
         removeAll(T::SmallBack),
         O::PictureReport,
         O::Normal,
         {}},
        {"text that is a folder",
         T::Type9Texts,
         [](const TempDeck& d) {
             for (const auto& n : NamesOf(T::Type9Texts)) {
                 d.Remove(n);
                 fs::create_directory(d.PathOf(n));
             }
         },
         O::Normal,
         O::OpenFailed,
         {}},
        {"missing text", T::Type9Texts, removeAll(T::Type9Texts), O::Normal, O::OpenFailed, {}},
        {"unreadable text",
         T::Type9Texts,
         [](const TempDeck& d) {
             for (const auto& n : NamesOf(T::Type9Texts))
                 fs::permissions(d.PathOf(n), fs::perms::none);
         },
         O::Normal,
         O::OpenFailed,
         {},
         [](const TempDeck& d) -> std::string {
             const int fd = ::open(d.PathOf(NamesOf(T::Type9Texts)[0]).c_str(), O_RDONLY);
             if (fd < 0) return {};
             ::close(fd);
             return "this user reads files with mode 000 (root): an unreadable file cannot be made";
         }},
        // The memo shows a line like this cut into paragraphs: whole, it
        // would keep the text layout busy far too long.
        LongLineRow("64 KB on one line", 64u << 10, {}),
        {"first line over the text limit",
         T::Type9Texts,
         [](const TempDeck& d) { Put(T::Type9Texts, d, Bytes(kMaxTextBytes + 1, 'x')); },
         O::Normal,
         O::OpenFailed,
         {}},
        {"empty text", T::Type9Texts, [](const TempDeck& d) { Put(T::Type9Texts, d, {}); },
         O::Normal, O::Normal, firstEntryLine(QStringLiteral("1."))},
        {"text full of NUL bytes", T::Type9Texts,
         [](const TempDeck& d) { Put(T::Type9Texts, d, Bytes(4096, 0)); }, O::Normal, O::Normal,
         [](const QString&, const std::string& reading) {
             const std::string entry =
                 "Расклад самостоятельный\r\n1." + std::string(4096, '\0') + "\r\n";
             EXPECT_EQ(reading.substr(0, entry.size()), entry);
         }},
        {"text invalid as UTF-8 and as Windows-1251", T::Type9Texts,
         [](const TempDeck& d) {
             Put(T::Type9Texts, d, TextBytes("\x98\xC3\x28 \xE0\x80\r\nnext"));
         },
         O::Normal, O::Normal, firstEntryLine(QStringLiteral("1.\uFFFDГ( а\u0402"))},
    };
}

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
        EXPECT_TRUE(SameColour(CentreColour(w, 23), TempDeck::ColourOf(0)))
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
