/*
 * Builds the rows of the broken-file table and the helpers that name and repair the files a row
 * touches. Each row's breakFiles lambda damages every file of one Target, and the row carries the
 * outcomes expected at creation and at the draw, plus an optional check of the memo and reading.
 * Restore writes back the good file for each name NamesOf gives, so a test can break, draw,
 * restore and draw again in one deck. LongLineRow and firstEntryLine build the reading checks that
 * several rows share.
 */
#include "tests/robust/bad_input_rows.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QStringList>
#include <filesystem>
#include <string_view>

#include "deckformat/card_files.h"
#include "deckformat/deck_limits.h"
#include "engine/reading.h"
#include "tests/robust/bad_files.h"

namespace ovlanta::robust {
namespace {

namespace fs = std::filesystem;

// Puts the same content under every name; large contents are shared through hard links.
void PutEverywhere(const TempDeck& deck, Target target, const Bytes& bytes) {
    const fs::path shared = deck.Root() / "shared.bin";
    deck.Write("shared.bin", bytes);
    for (const std::string& name : NamesOf(target)) {
        // create_hard_link throws if the name already exists, so the old file must go first.
        deck.Remove(name);
        fs::create_hard_link(shared, deck.PathOf(name));
    }
}

// A good small face that the truncated, corrupt and huge-size rows damage. Its size is the same as
// that of the small faces Restore writes.
Bytes GoodSmallFace() {
    return TempDeck::Jpeg(75, 136, TempDeck::ColourOf(1));
}
Bytes TextBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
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
                // Layout: length bytes of 'x', then CR LF, then 'y'. For example, length 3 gives
                // "xxx\r\ny", six bytes in all.
                Bytes text(length + 3, 'x');
                text[length] = '\r';
                text[length + 1] = '\n';
                text[length + 2] = 'y';
                Put(Target::Type9Texts, d, text);
            },
            Outcome::Normal,
            Outcome::Normal,
            [length](const QString& memo, const std::string& reading) {
                // The reading must begin with the title, "1." and the whole run of x, then CR LF
                // and '='. Comparing only entry.size() characters from 0 lets anything follow.
                const std::string entry =
                    "Расклад самостоятельный\r\n1." + std::string(length, 'x') + "\r\n=";
                EXPECT_EQ(reading.compare(0, entry.size(), entry), 0)
                    << "the whole first line, and only it";
                // 'y' appears only on the second line, so it must never reach the memo. A memo
                // longer than length shows that the x run is in it.
                EXPECT_EQ(memo.indexOf(QLatin1Char('y')), -1);
                EXPECT_GT(memo.size(), static_cast<qsizetype>(length));
            },
            std::move(skipWhy)};
}

}  // namespace

std::vector<std::string> NamesOf(Target target) {
    std::vector<std::string> names;
    // The small back is one file, not one per card, so it returns before the card loop; the
    // SmallBack case in the switch is never reached.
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

void Restore(const TempDeck& deck, const std::string& name, Target target) {
    switch (target) {
        case Target::Type9Texts:
            // The card number is the digits after kTextPrefix. stoi stops at the first non-digit,
            // so the rest of the name is ignored.
            deck.WriteText(name, TempDeck::TextOf(std::stoi(name.substr(kTextPrefix.size())), 9));
            break;
        case Target::SmallBack:
            // Colour 0 marks a back; faces take their card number's colour, which the tests later
            // check at a place.
            deck.Write(name, TempDeck::Jpeg(75, 136, TempDeck::ColourOf(0)));
            break;
        case Target::SmallFaces:
            deck.Write(name,
                       TempDeck::Jpeg(75, 136, TempDeck::ColourOf(*CardOfSmallFaceName(name))));
            break;
        case Target::LargeFaces:  // "card\N.jpg"
            // substr(5) skips the four letters of "card" and the backslash.
            deck.Write(name,
                       TempDeck::Jpeg(150, 272, TempDeck::ColourOf(std::stoi(name.substr(5)))));
            break;
    }
}

std::vector<Row> Rows() {
    using T = Target;
    using O = Outcome;
    // removeAll(t) gives a breakFiles lambda that deletes every name of t.
    const auto removeAll = [](T t) {
        return [t](const TempDeck& d) {
            for (const auto& n : NamesOf(t)) d.Remove(n);
        };
    };
    // Checks the memo's first three lines: the title, the expected first entry line, and a line
    // starting with the separator rule. With fewer than three lines, the ASSERT ends the check
    // early.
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
             // Each text name becomes an empty directory, so the name exists but holds no readable
             // text.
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
             // Mode none removes every permission, so opening the text for reading should fail.
             for (const auto& n : NamesOf(T::Type9Texts))
                 fs::permissions(d.PathOf(n), fs::perms::none);
         },
         O::Normal,
         O::OpenFailed,
         {},
         [](const TempDeck& d) -> std::string {
             // If the open succeeds despite mode none, the process ignores file modes and the row
             // cannot be built. An empty string means the row runs.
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
        // Of type 9 only the first line is read, however much follows it.
        {"short first line, 300 KB after it", T::Type9Texts,
         [](const TempDeck& d) {
             Bytes text = TextBytes("\xCC\xE0\xE3\r\n");
             // 300 KB of 'y' follow with no further line break; only the short first line may be
             // read.
             text.resize(text.size() + 300 * 1024, 'y');
             Put(T::Type9Texts, d, text);
         },
         O::Normal, O::Normal, firstEntryLine(QStringLiteral("1.Маг"))},
        {"empty text", T::Type9Texts, [](const TempDeck& d) { Put(T::Type9Texts, d, {}); },
         O::Normal, O::Normal, firstEntryLine(QStringLiteral("1."))},
        {"text full of NUL bytes", T::Type9Texts,
         [](const TempDeck& d) { Put(T::Type9Texts, d, Bytes(4096, 0)); }, O::Normal, O::Normal,
         [](const QString&, const std::string& reading) {
             // NUL bytes reach the reading unchanged: the entry holds all 4096 zeros between "1."
             // and CR LF.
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

}  // namespace ovlanta::robust
