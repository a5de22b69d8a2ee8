// Spreads laid through real clicks: a whole spread, spread types changing on
// the way, the deck laid out and a reset.
#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <set>

#include "deckformat/card_files.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/program_fixture.h"
#include "tests/ui/test_deck.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// The card's name, as the arcana book gives it.
QString NameOf(int card) {
    // fromUtf8 is given the view's data and its size, so it reads exactly the view's bytes and
    // needs no terminating zero after them.
    const std::string_view name = ovlanta::CardName(card);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Place numbers index the array directly. Slot 0 is never written and stays 0, and no check counts
// a 0 as a card.
struct Table {
    std::array<int, 23> shown{};  // what each place 1..22 shows
};

// Takes a snapshot of places Image1 to Image22 through Classify, so two snapshots taken around a
// click can be compared with NewCard.
Table Look(Tmainw& w) {
    Table t;
    for (int n = 1; n <= 22; ++n)
        t.shown.at(static_cast<std::size_t>(n)) =
            Classify(w.findChild<QLabel*>(QStringLiteral("Image%1").arg(n)));
    return t;
}

// The one place a draw has turned from a back to a card, and that card.
std::pair<int, int> NewCard(const Table& before, const Table& after) {
    // A result of {0, 0} means no place changed. A result of {-1, -1} means the change was not one
    // small back turning into a card from 1 to 22. Callers therefore treat only a positive place
    // as a draw. Example: all backs before, and place 7 showing card 13 after, gives {7, 13}.
    std::pair<int, int> found{0, 0};
    for (int n = 1; n <= 22; ++n) {
        const int was = before.shown.at(static_cast<std::size_t>(n));
        const int is = after.shown.at(static_cast<std::size_t>(n));
        if (was == is) continue;
        // The draw is rejected if a second place changes, if a place changes from anything other
        // than the small back, or if the place turns into a value outside 1 to 22.
        if (found.first != 0 || was != kDeckSmallBack || is < 1 || is > 22) return {-1, -1};
        found = {n, is};
    }
    return found;
}

// Builds the memo text expected for one draw: the type's heading line, then the draw number with a
// dot, then TextLine1. Types 5 to 8 also add TextLine2 and a closing CRLF, but type 9 stops after
// its first line. Any other type gives an empty string. Example: type 9, draw 3, card 12 gives
// "Расклад самостоятельный\r\n3." followed by TextLine1(12, 9).
std::string Entry(int type, int number, int card) {
    const std::string n = std::to_string(number) + ".";
    switch (type) {
        case 9:
            return "Расклад самостоятельный\r\n" + n + TextLine1(card, 9);
        case 5:
            return "Расклад на ситуацию\r\n" + n + TextLine1(card, 5) + "\r\n" +
                   TextLine2(card, 5) + "\r\n";
        case 6:
            return "Расклад на личность\r\n" + n + TextLine1(card, 6) + "\r\n" +
                   TextLine2(card, 6) + "\r\n";
        case 7:
            return "Расклад на отношения\r\n" + n + TextLine1(card, 7) + "\r\n" +
                   TextLine2(card, 7) + "\r\n";
        case 8:
            return "Расклад на \"да\" или \"нет\"\r\n" + n + TextLine1(card, 8) + "\r\n" +
                   TextLine2(card, 8) + "\r\n";
    }
    return {};
}

// Returns the memo's current text, which the tests compare with Shown(reading_).
QString Memo(Tmainw& w) {
    return w.findChild<QPlainTextEdit*>("MText")->toPlainText();
}

}  // namespace

class SpreadFlowTest : public ProgramTest {
    Q_OBJECT

  protected:
    // Runs after the program is up for each test, so every test's expected reading starts empty
    // and its draws are numbered from one.
    void Prepare() override {
        reading_.clear();
        draws_ = 0;
    }

  private slots:
    void wholeSpreadOfTwentyTwoCards();
    void spreadTypeChangesWithinASpread();
    void deckLaidOutThenStart();
    void resetKeepsTheSpreadType();
    void resetWhileShuffling();
    void showDeckWaitsForTheDraw();

  private:
    // Start then Stop; returns the place and card of the draw and extends the reading.
    std::pair<int, int> Draw(int type);

    // The expected reading in the CRLF form Entry builds, with the newest entry first.
    std::string reading_;
    // Counts the draws the expected reading holds. Each new entry takes the next number.
    int draws_ = 0;
};

std::pair<int, int> SpreadFlowTest::Draw(int type) {
    Tmainw& w = program_->W();
    Click(Button(w, "BtnStart"));
    // If Start did not disable itself and enable Stop, this returns {-2, -2} without clicking
    // Stop. That keeps a refused Start apart from a draw NewCard could not read.
    if (Button(w, "BtnStart")->isEnabled() || !Button(w, "BtnStop")->isEnabled()) return {-2, -2};
    // The snapshot is taken after Start, so whatever Start laid out is the baseline the Stop click
    // is measured against.
    const Table before = Look(w);
    Click(Button(w, "BtnStop"));
    const auto drawn = NewCard(before, Look(w));
    // Only a recognised draw extends the expected text. The entry, a CRLF and Rule() are put in
    // front of reading_, so after two type 9 draws it holds Entry(9,2,…), "\r\n", Rule(),
    // Entry(9,1,…), "\r\n", Rule().
    if (drawn.second > 0) {
        ++draws_;
        reading_ = Entry(type, draws_, drawn.second) + "\r\n" + Rule() + reading_;
    }
    return drawn;
}

// Twenty-two type 9 draws must each bring a new card to a new place. After each draw the large
// label mirrors that card at 150 by 272, and both labels name the card for assistive tools.
void SpreadFlowTest::wholeSpreadOfTwentyTwoCards() {
    Tmainw& w = program_->W();
    std::set<int> cards;
    std::set<int> places;
    for (int i = 1; i <= 22; ++i) {
        const auto [place, card] = Draw(9);
        QVERIFY2(place > 0, qPrintable(QStringLiteral("draw %1 showed no new card").arg(i)));
        QVERIFY2(cards.insert(card).second, "a card came twice");
        QVERIFY2(places.insert(place).second, "a place was used twice");
        auto* large = w.findChild<QLabel*>("Image23");
        QCOMPARE(Classify(large), card);
        QCOMPARE(large->size(), QSize(150, 272));
        QCOMPARE(large->accessibleName(), QStringLiteral("Толкуемая карта: ") + NameOf(card));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("Image%1").arg(place))->accessibleName(),
                 QStringLiteral("Место %1: ").arg(place) + NameOf(card));
        QCOMPARE(Memo(w), Shown(reading_));
        // Start stays enabled through draw 21 and turns off after the 22nd, when i < 22 becomes
        // false.
        QCOMPARE(Button(w, "BtnStart")->isEnabled(), i < 22);
        QVERIFY(!Button(w, "BtnStop")->isEnabled());
    }
    // The full spread refuses another Start.
    Click(Button(w, "BtnStart"));
    QVERIFY(!Button(w, "BtnStop")->isEnabled());
    QCOMPARE(Memo(w), Shown(reading_));
}

// After one draw, each type item is triggered in turn. Exactly one of N5 to N9 must be checked
// afterwards, and the next draw's entry takes that type's heading, so one reading mixes headings.
void SpreadFlowTest::spreadTypeChangesWithinASpread() {
    Tmainw& w = program_->W();
    const auto first = Draw(9);
    QVERIFY(first.first > 0);
    for (int type : {5, 6, 7, 8, 9}) {
        MenuItem(w, qPrintable(QStringLiteral("N%1").arg(type)))->trigger();
        for (int code = 5; code <= 9; ++code)
            QCOMPARE(MenuItem(w, qPrintable(QStringLiteral("N%1").arg(code)))->isChecked(),
                     code == type);
        // Choosing a type leaves the table and the reading alone.
        QCOMPARE(Classify(w.findChild<QLabel*>(QStringLiteral("Image%1").arg(first.first))),
                 first.second);
        QCOMPARE(Memo(w), Shown(reading_));
        // The chosen type is passed on so the expected entry carries the same heading the program
        // writes.
        QVERIFY(Draw(type).first > 0);
        QCOMPARE(Memo(w), Shown(reading_));
    }
}

void SpreadFlowTest::deckLaidOutThenStart() {
    Tmainw& w = program_->W();
    const auto drawn = Draw(9);
    QVERIFY(drawn.first > 0);
    // After N16, place n must show card n and carry that card's name, while the large card, the
    // memo and the buttons keep what the draw left.
    MenuItem(w, "N16")->trigger();
    for (int n = 1; n <= 22; ++n) {
        auto* place = w.findChild<QLabel*>(QStringLiteral("Image%1").arg(n));
        QCOMPARE(Classify(place), n);
        QCOMPARE(place->accessibleName(), QStringLiteral("Место %1: ").arg(n) + NameOf(n));
    }
    // Nothing else changes until the next Start.
    QCOMPARE(Classify(w.findChild<QLabel*>("Image23")), drawn.second);
    QCOMPARE(Memo(w), Shown(reading_));
    QVERIFY(Button(w, "BtnStart")->isEnabled());
    QVERIFY(!Button(w, "BtnStop")->isEnabled());

    // The next Start turns every place back to the small back, puts the large back in Image23 and
    // empties the memo.
    Click(Button(w, "BtnStart"));
    for (int n = 1; n <= 22; ++n)
        QCOMPARE(Classify(w.findChild<QLabel*>(QStringLiteral("Image%1").arg(n))),
                 int{kDeckSmallBack});
    QCOMPARE(Classify(w.findChild<QLabel*>("Image23")), int{kDeckLargeBack});
    QCOMPARE(Memo(w), QString());
    QVERIFY(!Button(w, "BtnStart")->isEnabled());
    QVERIFY(Button(w, "BtnStop")->isEnabled());

    // The spread begun by that Start counts from one again.
    const Table before = Look(w);
    Click(Button(w, "BtnStop"));
    const auto next = NewCard(before, Look(w));
    QVERIFY(next.first > 0);
    QCOMPARE(Memo(w), Shown(Entry(9, 1, next.second) + "\r\n" + Rule()));
}

void SpreadFlowTest::resetKeepsTheSpreadType() {
    Tmainw& w = program_->W();
    MenuItem(w, "N5")->trigger();
    QVERIFY(Draw(5).first > 0);
    QVERIFY(Draw(5).first > 0);
    // N2 is triggered after two type 5 draws. It must restore every back and empty the memo, yet
    // leave N5 checked.
    MenuItem(w, "N2")->trigger();
    const Table after = Look(w);
    for (int n = 1; n <= 22; ++n)
        QCOMPARE(after.shown.at(static_cast<std::size_t>(n)), int{kDeckSmallBack});
    QCOMPARE(Classify(w.findChild<QLabel*>("Image23")), int{kDeckLargeBack});
    QCOMPARE(w.findChild<QLabel*>("Image23")->size(), QSize(150, 272));
    QCOMPARE(Memo(w), QString());
    QVERIFY(Button(w, "BtnStart")->isEnabled());
    QVERIFY(!Button(w, "BtnStop")->isEnabled());
    QVERIFY(MenuItem(w, "N5")->isChecked());
    QVERIFY(!MenuItem(w, "N9")->isChecked());

    // The program numbers from one again after N2, so the expected reading is reset by hand to
    // match.
    reading_.clear();
    draws_ = 0;
    QVERIFY(Draw(5).first > 0);
    QCOMPARE(Memo(w), Shown(reading_));
}

void SpreadFlowTest::resetWhileShuffling() {
    Tmainw& w = program_->W();
    Click(Button(w, "BtnStart"));
    // N2 is triggered while Start is still waiting for Stop. It must give back the starting button
    // state.
    MenuItem(w, "N2")->trigger();
    QVERIFY(Button(w, "BtnStart")->isEnabled());
    QVERIFY(!Button(w, "BtnStop")->isEnabled());
    // A new Start after the reset lays a card numbered one, and only one.
    const auto drawn = Draw(9);
    QVERIFY(drawn.first > 0);
    QCOMPARE(Memo(w), Shown(reading_));
    int cardsOnTable = 0;
    // Counts slots showing a card from 1 to 22 over the whole array. Slot 0 holds 0 and is not
    // counted.
    for (int shown : Look(w).shown) cardsOnTable += shown >= 1 && shown <= 22;
    QCOMPARE(cardsOnTable, 1);
}

void SpreadFlowTest::showDeckWaitsForTheDraw() {
    Tmainw& w = program_->W();
    QVERIFY(MenuItem(w, "N16")->isEnabled());
    Click(Button(w, "BtnStart"));
    // Greyed while shuffling, and refused even when asked directly.
    QVERIFY(!MenuItem(w, "N16")->isEnabled());
    // Calls the command directly, bypassing the greyed item, and then checks that all 22 places
    // still show backs.
    w.SpreadCommands().ShowDeck();
    const Table shuffling = Look(w);
    for (int n = 1; n <= 22; ++n)
        QCOMPARE(shuffling.shown[static_cast<std::size_t>(n)], int{kDeckSmallBack});
    Click(Button(w, "BtnStop"));
    // The draw lays its one card on a table of backs.
    const Table drawn = Look(w);
    int faces = 0;
    for (int n = 1; n <= 22; ++n)
        faces += drawn.shown[static_cast<std::size_t>(n)] != kDeckSmallBack;
    QCOMPARE(faces, 1);
    QVERIFY(MenuItem(w, "N16")->isEnabled());
    MenuItem(w, "N16")->trigger();
    const Table deck = Look(w);
    // Once Stop has finished the draw, N16 works again and lays card n on place n.
    for (int n = 1; n <= 22; ++n) QCOMPARE(deck.shown[static_cast<std::size_t>(n)], n);
}

QTEST_MAIN(SpreadFlowTest)
#include "spread_flow_test.moc"
