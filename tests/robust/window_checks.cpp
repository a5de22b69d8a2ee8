/*
 * Checks the main window against its spread state for the window tests. CheckInvariants reads the
 * state and the widgets and gathers every broken rule into one string, which is empty when all
 * hold. strict adds checks on the reading text, the memo and each place's picture. Take copies the
 * state into a Snapshot so a whole command can be compared with ==. CentreColour and SameColour
 * check a picture against an expected 0xRRGGBB colour within a tolerance.
 */
#include "tests/robust/window_checks.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <set>

#include "deckformat/card_files.h"
#include "engine/reading.h"
#include "ui/main/Main.h"
#include "ui/reading/memo_text.h"

namespace ovlanta::robust {

namespace {

// Slot 0 is skipped, because cards and places are numbered from 1.
int Count(const CardBytes& bytes) {
    return static_cast<int>(
        std::count_if(bytes.begin() + 1, bytes.end(), [](auto b) { return b != 0; }));
}

std::size_t Occurrences(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    // The search resumes after each match, so matches never overlap: "aaaa" holds "aa" twice.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The memo holds the reading with CR LF as line breaks and one break after it.
QString MemoOf(const std::string& reading) {
    // An empty reading gives an empty memo, with no trailing break.
    if (reading.empty()) return {};
    QString text = QString::fromStdString(reading);
    // "a\r\nb" becomes "a\nb\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text += QLatin1Char('\n');
    // Lines past the memo's paragraph limit are shown cut into paragraphs.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // If any line is longer than kMemoParagraphLimit, the expected memo is whatever MemoText makes
    // of the whole reading.
    if (std::any_of(lines.begin(), lines.end(),
                    [](const QString& l) { return l.size() > kMemoParagraphLimit; }))
        return MemoText(reading);
    return text;
}

}  // namespace

std::string CheckInvariants(Tmainw& w, bool strict) {
    const Spread& spread = w.SpreadCommands();
    const SpreadState& s = spread.State();
    std::string bad;
    auto fail = [&bad](const std::string& what) { bad += what + "; "; };

    // drawn comes from the CardDrawn flags and pinned from the card numbers stored at positions in
    // FixedCards; the two sets must be equal.
    std::set<int> drawn, pinned;
    for (int card = 1; card <= kCardCount; ++card)
        if (s.CardDrawn[card]) drawn.insert(card);
    for (int pos = 1; pos <= kCardCount; ++pos) {
        const int card = s.FixedCards[pos];
        // 0 marks a position that holds no card.
        if (card == 0) continue;
        if (card > kCardCount) fail("pinned card out of range");
        // insert returns false for a card already in the set.
        if (!pinned.insert(card).second) fail("card pinned twice: " + std::to_string(card));
    }
    if (drawn != pinned) fail("drawn cards differ from pinned cards");
    if (Count(s.SlotTaken) != static_cast<int>(drawn.size())) fail("places taken != cards drawn");
    if (s.DrawCount > kCardCount) fail("draw counter past 22");
    if (s.SpreadType < kFirstSpreadType || s.SpreadType > kLastSpreadType) fail("no spread type");

    const bool start = w.BtnStart->isEnabled();
    const bool stop = w.BtnStop->isEnabled();
    const bool shuffling = spread.Shuffling();
    // Only one of Start and Stop may be enabled; while shuffling it must be Stop alone.
    if (start && stop) fail("Start and Stop both enabled");
    if (shuffling && (start || !stop)) fail("shuffling without Stop alone enabled");
    // Once every card is drawn, or 22 Starts have been made, Start must stay disabled.
    if (!shuffling && drawn.size() == kCardCount && start)
        fail("Start enabled with every card drawn");
    if (start && s.DrawCount >= kCardCount) fail("Start enabled after 22 Starts");

    int checked = 0;
    for (int code = kFirstSpreadType; code <= kLastSpreadType; ++code)
        if (w.N.at(static_cast<std::size_t>(code))->isChecked()) {
            ++checked;
            if (code != s.SpreadType) fail("check mark on another type than the current one");
        }
    if (checked != 1) fail("not exactly one spread type checked");

    if (strict) {
        // Every successful draw adds one entry and one separator.
        if (Occurrences(s.ReadingHistory, kSeparatorRule) != drawn.size())
            fail("entries != cards drawn");
        if (s.ReadingText != s.ReadingHistory) fail("reading text is not the whole reading");
        if (w.MText->toPlainText() != MemoOf(s.ReadingHistory))
            fail("memo does not show the reading");
        // Both buttons may be off only while shuffling or once the spread is full.
        if (!shuffling && !stop && !start && drawn.size() != kCardCount &&
            s.DrawCount != kCardCount)
            fail("both buttons disabled before the spread is full");
        if (!s.DeckShown) {
            for (int place = 1; place <= kCardCount; ++place) {
                const QString name = w.Image.at(static_cast<std::size_t>(place))->accessibleName();
                // A place whose accessible name ends with that word counts as showing no card, and
                // this must match whether the place is taken.
                const bool showsCard = !name.endsWith(QStringLiteral("рубашка"));
                if (showsCard != (s.SlotTaken[place] != 0))
                    fail("place " + std::to_string(place) + " shows " + name.toStdString());
            }
        }
    }
    return bad;
}

long CentreColour(Tmainw& w, int image) {
    const QPixmap pixmap = w.Image.at(static_cast<std::size_t>(image))->pixmap();
    // -1 marks a place with no picture, and SameColour never matches it.
    if (pixmap.isNull()) return -1;
    const QImage img = pixmap.toImage();
    // The mask drops alpha and keeps 0xRRGGBB.
    return static_cast<long>(img.pixel(img.width() / 2, img.height() / 2) & 0xFFFFFFu);
}

bool SameColour(long a, std::uint32_t b, int tolerance) {
    if (a < 0) return false;
    // Each channel is compared on its own: 0x32824A and 0x30844A differ by 2, 2 and 0, so they
    // match with a tolerance of 8.
    for (int shift : {0, 8, 16}) {
        const int x = static_cast<int>((static_cast<std::uint32_t>(a) >> shift) & 0xFF);
        const int y = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(x - y) > tolerance) return false;
    }
    return true;
}

Snapshot Take(Tmainw& w) {
    const SpreadState& s = w.SpreadCommands().State();
    Snapshot snap;
    // The raw bytes of the three arrays and then the history go into one string, so a single
    // comparison covers them all.
    for (const CardBytes* bytes : {&s.CardDrawn, &s.SlotTaken, &s.FixedCards})
        snap.arrays.append(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    snap.arrays += s.ReadingHistory;
    snap.start = w.BtnStart->isEnabled();
    snap.stop = w.BtnStop->isEnabled();
    for (int code = kFirstSpreadType; code <= kLastSpreadType; ++code)
        snap.checked += w.N.at(static_cast<std::size_t>(code))->isChecked() ? '1' : '0';
    snap.memo = w.MText->toPlainText();
    snap.spreadType = s.SpreadType;
    snap.drawCount = s.DrawCount;
    snap.deckShown = s.DeckShown;
    return snap;
}

}  // namespace ovlanta::robust
