// «Карта дня» on the real window: where the item is, one card a day kept in
// the journal and shown in the card window, and nothing drawn where the
// journal cannot keep it.
#include <QAction>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include "deckformat/card_files.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/program_fixture.h"
#include "ui/main/card_window.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// Turns CardName's result, read through data() and size(), into a QString decoded as UTF-8, so it
// can be joined to the Russian prefix of the status label and compared.
QString Name(int card) {
    const auto n = CardName(card);
    return QString::fromUtf8(n.data(), static_cast<qsizetype>(n.size()));
}

// Today's date in the YYYY-MM-DD form Qt::ISODate gives, the same form the test writes into an
// entry's day field.
std::string Today() {
    return QDate::currentDate().toString(Qt::ISODate).toStdString();
}

}  // namespace

class DayCardTest : public ProgramTest {
    Q_OBJECT

  public:
    // The counts below, two entries after one saved by hand and one drawn, hold only if the
    // journal has nothing else in it when each test starts.
    DayCardTest() : ProgramTest(DataFolder::Fresh) {}

  private slots:
    void itemComesAfterEveryOtherWithCtrlD();
    void oneCardADayKeptAndShownAgain();
    void aJournalThatCannotBeWrittenDrawsNothing();
};

void DayCardTest::itemComesAfterEveryOtherWithCtrlD() {
    Tmainw& w = program_->W();
    // Last in «Расклад», so that every item before it keeps its place.
    QCOMPARE(w.MenuOf[1]->actions().constLast(), MenuItem(w, "NDayCard"));
    QCOMPARE(MenuItem(w, "NDayCard")->text(), QStringLiteral("&Карта дня"));
    QCOMPARE(MenuItem(w, "NDayCard")->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
    // With the new item in place the client area keeps its fixed kClientWidth by kClientHeight
    // size.
    QCOMPARE(w.Client->size(), QSize(Tmainw::kClientWidth, Tmainw::kClientHeight));
}

void DayCardTest::oneCardADayKeptAndShownAgain() {
    Tmainw& w = program_->W();
    // Yesterday's card is yesterday's: today still has none.
    {
        // The store lives only inside these braces, so it is released before the program opens the
        // same file.
        auto store = journal::Store::Open(home_->JournalFile().toStdString(), true);
        QVERIFY(store);
        journal::Entry yesterday;
        yesterday.spreadType = 9;
        yesterday.spreadCaption = "Карта дня";
        yesterday.cards = {{1, 5}};
        // addDays(-1) dates this card the day before, so the draw below must not take it for
        // today's card.
        yesterday.day = QDate::currentDate().addDays(-1).toString(Qt::ISODate).toStdString();
        QVERIFY(store->SaveDayCard(yesterday));
    }
    // Taken before the draw so the reading text can be compared afterwards.
    const QString memo = w.MText->toPlainText();
    QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(w.CardWin() && w.CardWin()->isVisible());
    const int card = w.CardWin()->Card();
    QVERIFY(card >= 1 && card <= kCardCount);
    QCOMPARE(w.LbStatus->text(), QStringLiteral("Карта дня: ") + Name(card));
    std::vector<journal::Entry> entries = EntriesIn(home_->JournalFile());
    // front() must be today's entry, so EntriesIn is expected to list the newest first; the second
    // entry is yesterday's.
    QCOMPARE(entries.size(), std::size_t{2});
    QCOMPARE(entries.front().day, Today());
    QCOMPARE(entries.front().cards, (std::vector<journal::Card>{{1, card}}));
    QVERIFY(!entries.front().reading.empty());
    // The table and its reading are not touched.
    QCOMPARE(w.MText->toPlainText(), memo);
    QVERIFY(w.SpreadCommands().State().Laid.empty());

    // Again the same day: the same card, nothing drawn or added.
    w.CardWin()->close();
    // Three triggers on the same day must each bring the window back with the same card; any new
    // entry would break the count of two checked below.
    for (int again = 0; again < 3; ++again) MenuItem(w, "NDayCard")->trigger();
    QVERIFY(w.CardWin()->isVisible());
    QCOMPARE(w.CardWin()->Card(), card);
    QCOMPARE(w.LbStatus->text(), QStringLiteral("Карта дня уже вытянута: ") + Name(card));
    QCOMPARE(EntriesIn(home_->JournalFile()).size(), std::size_t{2});
    QVERIFY(program_->TakeBoxes().empty());
}

void DayCardTest::aJournalThatCannotBeWrittenDrawsNothing() {
    Tmainw& w = program_->W();
    // Opening the store once creates the journal file before its folder is made read-only.
    QVERIFY(journal::Store::Open(home_->JournalFile().toStdString(), true));
    ReadOnlyFolder readOnly(QFileInfo(home_->JournalFile()).absolutePath());
    if (!readOnly.Made()) QSKIP("root without mount rights: nothing is read-only");
    MenuItem(w, "NDayCard")->trigger();
    const std::vector<SeenBox> boxes = program_->TakeBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes.front().text, QStringLiteral("Карта дня не вытянута: её некуда записать."));
    QVERIFY2(boxes.front().informativeText.contains(QStringLiteral("нельзя записать")),
             qPrintable(boxes.front().informativeText));
    QVERIFY(!w.CardWin() || !w.CardWin()->isVisible());
    // The folder is made writable again before the journal is read back; an empty list proves the
    // refused draw wrote nothing.
    readOnly.Undo();
    QVERIFY(EntriesIn(home_->JournalFile()).empty());
}

QTEST_MAIN(DayCardTest)
#include "day_card_test.moc"
