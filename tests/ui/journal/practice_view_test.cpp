// The practice in the journal window: «Сбылось?», «Что произошло», «Для
// кого», tags and «Как прошёл день» edited in the entry and kept at its
// revision, shown in the list, offered again, and the filters over them.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTextDocument>

#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/program_fixture.h"
#include "ui/journal/journal_list_model.h"
#include "ui/main/card_window.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// Seconds in a day. Made steps createdUnix back by whole days from now, so daysAgo 2 lands 172800
// seconds before the current time.
constexpr std::int64_t kDay = 24 * 3600;

// An entry of one card made days ago, for whom and with what tags.
journal::Entry Made(int daysAgo, const std::string& querent, std::vector<std::string> tags,
                    journal::Outcome outcome = journal::Outcome::Unknown,
                    const std::string& day = {}) {
    journal::Entry e;
    // The time is relative to now, so "days ago" stays true whatever day the test runs.
    e.createdUnix = QDateTime::currentSecsSinceEpoch() - daysAgo * kDay;
    e.utcOffsetMinutes = 180;
    e.spreadType = 9;
    e.spreadCaption = "Самостоятельный";
    // The question carries daysAgo, so the filter test can name each row by its question text, for
    // example "вопрос 10".
    e.question = "вопрос " + std::to_string(daysAgo);
    // One card in position 1. Its number is daysAgo % 22 + 1, so 30 days ago gives card 9 and 2
    // days ago gives card 3.
    e.cards = {{1, daysAgo % 22 + 1}};
    e.querent = querent;
    e.tags = std::move(tags);
    e.outcome = outcome;
    e.day = day;
    return e;
}

}  // namespace

class PracticeViewTest : public ProgramTest {
    Q_OBJECT

  public:
    // Each test function starts from a fresh data folder, so entries filled by one test never
    // reach another.
    PracticeViewTest() : ProgramTest(DataFolder::Fresh) {}

  private slots:
    void fieldsAreKeptListedAndOfferedAgain();
    void aStaleFieldKeepsTheNewerTextAndTheTypedOne();
    void eveningNoteBelongsToACardOfTheDay();
    void filtersNarrowTheList_data();
    void filtersNarrowTheList();
    void paperAndFilesCarryThePractice();
    void ownCardNotesAreKeptBesideTheMeaningsAndFound();

  private:
    // Saves the entries straight into the journal, newest last.
    void Fill(std::vector<journal::Entry> entries);
};

// Entries are saved in the order given. A failing QVERIFY here returns from Fill only, not from
// the calling test.
void PracticeViewTest::Fill(std::vector<journal::Entry> entries) {
    auto store = journal::Store::Open(home_->JournalFile().toStdString(), true);
    QVERIFY(store);
    for (journal::Entry& e : entries) QVERIFY(store->Save(e));
}

void PracticeViewTest::fieldsAreKeptListedAndOfferedAgain() {
    // The 30-day entry for Марина is saved first. The list shows the newer one at row 0, and
    // column 4 shows an empty querent as «я».
    Fill({Made(30, "Марина", {"работа"}), Made(2, "", {})});
    JournalWindow* j = OpenJournal(program_->W());
    QVERIFY(j);
    QCOMPARE(Cell(j, 1, 4), QStringLiteral("Марина"));
    QCOMPARE(Cell(j, 0, 4), QStringLiteral("я"));
    Pick(j, 0);
    auto* outcome = j->findChild<QComboBox*>("entryOutcome");
    auto* note = j->findChild<QPlainTextEdit*>("entryOutcomeNote");
    auto* querent = j->findChild<QComboBox*>("entryQuerent");
    auto* tags = j->findChild<QLineEdit*>("entryTags");
    QVERIFY(outcome && note && querent && tags);
    // Every practice field must carry an accessible name.
    for (QWidget* field : std::initializer_list<QWidget*>{outcome, note, querent, tags})
        QVERIFY(!field->accessibleName().isEmpty());
    // Names and tags used before are offered.
    QCOMPARE(querent->findText(QStringLiteral("Марина")), 0);
    // Only one tag, «работа», was used before, so the tag completer has one row.
    QCOMPARE(tags->completer()->model()->rowCount(), 1);

    outcome->setCurrentIndex(outcome->findText(QStringLiteral("Отчасти")));
    Type(note, QStringLiteral("взяли на полставки"));
    // The querent box gets focus before its line edit is typed into.
    querent->setFocus();
    Type(querent->lineEdit(), QStringLiteral("Ольга"));
    Type(tags, QStringLiteral("работа, деньги"));
    // FlushEdits writes the pending field edits to the journal and must report success before the
    // file is read back.
    QVERIFY(j->FlushEdits());
    // Index 0 is the entry that was just edited, the 2-day one.
    const journal::Entry kept = EntriesIn(home_->JournalFile()).at(0);
    QCOMPARE(kept.outcome, journal::Outcome::Partly);
    QCOMPARE(kept.outcomeNote, std::string("взяли на полставки"));
    QCOMPARE(kept.querent, std::string("Ольга"));
    QCOMPARE(kept.tags, (std::vector<std::string>{"работа", "деньги"}));
    // Each write was made from the revision the one before left.
    QVERIFY(kept.revision >= 4);
    // Columns 4, 5 and 6 show the querent, the tags joined by ", " and the outcome text.
    QCOMPARE(Cell(j, 0, 4), QStringLiteral("Ольга"));
    QCOMPARE(Cell(j, 0, 5), QStringLiteral("работа, деньги"));
    QCOMPARE(Cell(j, 0, 6), QStringLiteral("Отчасти"));
    // Searched like every other text.
    j->findChild<QLineEdit*>("search")->setText(QStringLiteral("полстав"));
    // Part of a word in the outcome note is enough to match the single edited entry.
    QCOMPARE(List(j)->model()->rowCount(), 1);
    // The new name is offered once another entry is opened.
    j->findChild<QLineEdit*>("search")->clear();
    Pick(j, 1);
    // The querent box is refilled when an entry is picked, so the name typed a moment ago now
    // shows up in it.
    QVERIFY(querent->findText(QStringLiteral("Ольга")) >= 0);
}

// The tag is typed but not flushed while another store writes the same entry from its current
// revision. The window must show the conflict, take the newer tags, put the typed text on the
// clipboard and leave the file unchanged.
void PracticeViewTest::aStaleFieldKeepsTheNewerTextAndTheTypedOne() {
    Fill({Made(3, "", {})});
    JournalWindow* j = OpenJournal(program_->W());
    QVERIFY(j);
    Pick(j, 0);
    auto* tags = j->findChild<QLineEdit*>("entryTags");
    auto* conflict = j->findChild<QLabel*>("entryConflict");
    // The clipboard is emptied first, so the later comparison proves the typed text was put there.
    QApplication::clipboard()->clear();
    Type(tags, QStringLiteral("семья"));
    {
        // The second store is opened with false and lives only in this block, so it is gone before
        // the window is checked.
        auto other = journal::Store::Open(home_->JournalFile().toStdString(), false);
        QVERIFY(other);
        // Id 1 is the only entry saved into the fresh journal.
        const journal::Entry now = other->Load(1).value();
        QVERIFY(other->SetTags(now.id, now.revision, {"из другой программы"}));
    }
    // QTRY_VERIFY spins the event loop until the window has noticed the outside change, or the
    // timeout is reached.
    QTRY_VERIFY(conflict->isVisible());
    QCOMPARE(tags->text(), QStringLiteral("из другой программы"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("семья"));
    QCOMPARE(EntriesIn(home_->JournalFile()).at(0).tags,
             std::vector<std::string>{"из другой программы"});
}

void PracticeViewTest::eveningNoteBelongsToACardOfTheDay() {
    // ISO date of today as "yyyy-MM-dd". It goes into the day field of the entry made today only.
    const std::string today = QDate::currentDate().toString(Qt::ISODate).toStdString();
    Fill({Made(1, "", {}), Made(0, "", {}, journal::Outcome::Unknown, today)});
    JournalWindow* j = OpenJournal(program_->W());
    QVERIFY(j);
    auto* evening = j->findChild<QPlainTextEdit*>("entryEvening");
    QVERIFY(evening);
    // Row 1 is yesterday's entry with no day set, so the evening field stays hidden for it.
    Pick(j, 1);
    QVERIFY(evening->isHidden());
    Pick(j, 0);
    QVERIFY(evening->isVisible());
    QCOMPARE(evening->accessibleName(), QStringLiteral("Как прошёл день"));
    Type(evening, QStringLiteral("Спокойный день"));
    QVERIFY(j->FlushEdits());
    // The same entry, index 0, now holds the evening note.
    QCOMPARE(EntriesIn(home_->JournalFile()).at(0).eveningNote, std::string("Спокойный день"));
}

void PracticeViewTest::filtersNarrowTheList_data() {
    // filter is the object name of the filter widget. choice is the combo text to pick and stays
    // empty for check boxes. questions lists the expected rows in list order, newest first.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("questions");
    QTest::newRow("awaiting an outcome")
        << "openFilter" << QString() << QStringList{"вопрос 10", "вопрос 20"};
    // «я» stands for an empty querent, which here means entries 20 and 3.
    QTest::newRow("for the reader") << "querentFilter"
                                    << "я" << QStringList{"вопрос 3", "вопрос 20"};
    QTest::newRow("for a name") << "querentFilter"
                                << "Марина" << QStringList{"вопрос 8", "вопрос 10"};
    QTest::newRow("by tag") << "tagFilter"
                            << "работа" << QStringList{"вопрос 3", "вопрос 10"};
    // Only the 20-day entry has a day value.
    QTest::newRow("cards of the day") << "dayCardFilter" << QString() << QStringList{"вопрос 20"};
}

void PracticeViewTest::filtersNarrowTheList() {
    QFETCH(QString, filter);
    QFETCH(QString, choice);
    QFETCH(QStringList, questions);
    // Four entries are saved, oldest first: 20 days ago with a day and no querent, 10 for Марина
    // tagged «работа», 8 for Марина with outcome Yes, and 3 with two tags.
    Fill({Made(20, "", {}, journal::Outcome::Unknown, "2020-01-01"), Made(10, "Марина", {"работа"}),
          Made(8, "Марина", {}, journal::Outcome::Yes), Made(3, "", {"работа", "любовь"})});
    JournalWindow* j = OpenJournal(program_->W());
    QVERIFY(j);
    QCOMPARE(List(j)->model()->rowCount(), 4);
    auto* widget = j->findChild<QWidget*>(filter);
    QVERIFY(widget);
    QVERIFY(!widget->accessibleName().isEmpty());
    // A check-box filter is turned on. Any other widget must be a combo box, and the choice is
    // picked in it.
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        box->setChecked(true);
    } else {
        auto* combo = qobject_cast<QComboBox*>(widget);
        QVERIFY(combo);
        const int at = combo->findText(choice);
        // The choice must be found past the first item; index 0 is not accepted as a choice.
        QVERIFY2(at > 0, qPrintable(choice));
        combo->setCurrentIndex(at);
    }
    QStringList shown;
    // Column 2 holds the question of each shown row.
    for (int row = 0; row < List(j)->model()->rowCount(); ++row) shown << Cell(j, row, 2);
    QCOMPARE(shown, questions);
}

void PracticeViewTest::paperAndFilesCarryThePractice() {
    // Print and every export format are made from this one document.
    journal::Entry e = Made(9, "Марина", {"работа", "деньги"}, journal::Outcome::No);
    e.outcomeNote = "не позвонили";
    e.eveningNote = "долгий вечер";
    // SheetOf builds the sheet of the entry and ReadingDocument turns it into a text document
    // whose plain text is searched.
    const QString text = ReadingDocument(SheetOf(e))->toPlainText();
    for (const QString& line :
         {QStringLiteral("Для кого: Марина"), QStringLiteral("Метки: работа, деньги"),
          QStringLiteral("Сбылось? Нет"), QStringLiteral("Что произошло: не позвонили"),
          QStringLiteral("Как прошёл день: долгий вечер")})
        QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral("\n") + text));
    // A reading for oneself with nothing of the practice adds no line.
    const QString plain = ReadingDocument(SheetOf(Made(9, "", {})))->toPlainText();
    // With an empty querent, no tags and an Unknown outcome, neither the querent line nor the
    // outcome line appears.
    QVERIFY(!plain.contains(QStringLiteral("Для кого")));
    QVERIFY(!plain.contains(QStringLiteral("Сбылось?")));
}

void PracticeViewTest::ownCardNotesAreKeptBesideTheMeaningsAndFound() {
    Tmainw& w = program_->W();
    // The card window is shown for card 16, and CardWin returns it.
    w.ShowCardWindow(16);
    CardWindow* card = w.CardWin();
    QVERIFY(card && card->isVisible());
    auto* notes = card->findChild<QPlainTextEdit*>("CardOwnNotes");
    auto* problem = card->findChild<QLabel*>("CardOwnNotesProblem");
    QVERIFY(notes && problem);
    QCOMPARE(notes->accessibleName(), QStringLiteral("Мои заметки о карте"));
    QVERIFY(notes->toPlainText().isEmpty());
    Type(notes, QStringLiteral("у меня к переезду"));
    // Another card shown: the note goes to the journal first.
    w.ShowCardWindow(1);
    // The same notes widget is reused for card 1, which has no note yet, so it is empty.
    QVERIFY(notes->toPlainText().isEmpty());
    {
        auto store = journal::Store::Open(home_->JournalFile().toStdString(), false);
        QVERIFY(store);
        // Showing another card wrote the note for card 16 under that card number.
        QCOMPARE(store->LoadCardNote(16)->text, std::string("у меня к переезду"));
    }
    w.ShowCardWindow(16);
    QCOMPARE(notes->toPlainText(), QStringLiteral("у меня к переезду"));

    // Written meanwhile by another program: the newer text stays, the typed
    // one is in the clipboard.
    QApplication::clipboard()->clear();
    // The cursor goes to the end, so the typed words are appended and the whole text is what lands
    // on the clipboard.
    notes->moveCursor(QTextCursor::End);
    Type(notes, QStringLiteral(" и к ремонту"));
    {
        auto other = journal::Store::Open(home_->JournalFile().toStdString(), false);
        QVERIFY(other);
        // Another store writes card 16's note while the appended text is still unsaved in the
        // window.
        QVERIFY(other->SetCardNote(16, 1, "их слова о Башне"));
    }
    // Closing the card window makes it save. The outside text wins, the problem label is filled
    // and the typed text goes to the clipboard.
    card->close();
    QCOMPARE(notes->toPlainText(), QStringLiteral("их слова о Башне"));
    QVERIFY(!problem->text().isEmpty());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("у меня к переезду и к ремонту"));

    // The journal's search finds the card by its note.
    JournalWindow* j = OpenJournal(w);
    QVERIFY(j);
    // The lowercase search text finds «Башне» in the note, and the status line names the card.
    j->findChild<QLineEdit*>("search")->setText(QStringLiteral("башн"));
    QVERIFY2(j->findChild<QLabel*>("journalStatus")
                 ->text()
                 .contains(QStringLiteral("Найдено в заметках о картах: Башня")),
             qPrintable(j->findChild<QLabel*>("journalStatus")->text()));
}

QTEST_MAIN(PracticeViewTest)
#include "practice_view_test.moc"
