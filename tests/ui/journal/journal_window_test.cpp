// The journal on the real windows: saving, updating, a new entry after
// «Заново», the journal window's search, filters, delete with undo and notes
// kept as typed.
#include "ui/journal/journal_window.h"

#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "deckformat/card_files.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/program_fixture.h"
#include "tests/ui/test_deck.h"
#include "ui/journal/card_chart.h"
#include "ui/journal/journal_list_model.h"
#include "ui/journal/journal_menu.h"

using namespace ovlanta;
using namespace ovlanta::test;

class JournalWindowTest : public ProgramTest {
    Q_OBJECT

  public:
    JournalWindowTest() : ProgramTest(DataFolder::Fresh) {}

  private slots:
    void saveUpdatesTheSameSpreadAndResetMakesANewEntry();
    void handLaidSpreadIsKeptAsLaid();
    void searchFilterAndChart();
    void datesAreTypedOrPickedByKeyboard();
    void deleteWaitsForTheWindowToCloseAndUndoBringsItBack();
    void notesAndQuestionAreKeptAsTyped();
    void longListComesInAsScrolledAndCtrlATakesAll();
    void savedAgainAfterADeleteTheEntryStays();
    void twoViewsOfOneEntryNeverOverwriteNewerText();
};

void JournalWindowTest::saveUpdatesTheSameSpreadAndResetMakesANewEntry() {
    Tmainw& w = program_->W();
    QVERIFY(!QFile::exists(home_->JournalFile()));
    program_->Start();
    program_->Stop();
    SaveReading(w, QStringLiteral("Что ждёт меня?"), QStringLiteral("первая заметка"));
    auto entries = EntriesIn(home_->JournalFile());
    QCOMPARE(entries.size(), std::size_t{1});
    QCOMPARE(entries[0].question, std::string("Что ждёт меня?"));
    QCOMPARE(entries[0].notes, std::string("первая заметка"));
    QCOMPARE(entries[0].cards.size(), std::size_t{1});
    QCOMPARE(entries[0].reading, w.SpreadCommands().State().ReadingHistory);
    QCOMPARE(entries[0].spreadType, 9);
    QVERIFY(!entries[0].manual);

    // More draws, then saved again: the same entry grows; the dialog offers what was kept.
    program_->Start();
    program_->Stop();
    OnNextModal([](QWidget* dialog) {
        QCOMPARE(dialog->findChild<QLineEdit*>("question")->text(),
                 QStringLiteral("Что ждёт меня?"));
        dialog->findChild<QPushButton*>("save")->click();
    });
    MenuItem(w, "NJournalSave")->trigger();
    entries = EntriesIn(home_->JournalFile());
    QCOMPARE(entries.size(), std::size_t{1});
    QCOMPARE(entries[0].cards.size(), std::size_t{2});
    QCOMPARE(entries[0].reading, w.SpreadCommands().State().ReadingHistory);
    QCOMPARE(entries[0].notes, std::string("первая заметка"));

    program_->Reset();
    program_->Start();
    program_->Stop();
    SaveReading(w, QStringLiteral("Второй вопрос"));
    entries = EntriesIn(home_->JournalFile());
    QCOMPARE(entries.size(), std::size_t{2});
    QCOMPARE(entries[0].question + "|" + entries[1].question,
             std::string("Второй вопрос|Что ждёт меня?"));
    QVERIFY(program_->TakeBoxes().empty());
}

void JournalWindowTest::handLaidSpreadIsKeptAsLaid() {
    // «Записать» stores it at once, on the day chosen (today unless told),
    // with its question and notes; the cards lie on the table as laid.
    Tmainw& w = program_->W();
    const QDate laidOn = QDate::currentDate().addDays(-3);
    QDate offered;
    OnNextModal([&](QWidget* dialog) {
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("spreadType"));
        types->setCurrentIndex(types->findData(7));
        for (int card : {16, 2})
            dialog->findChild<QToolButton*>(QStringLiteral("Card%1").arg(card))->click();
        auto* day = dialog->findChild<QDateEdit*>(QStringLiteral("spreadDay"));
        QVERIFY(day);
        offered = day->date();
        day->setDate(laidOn);
        dialog->findChild<QLineEdit*>(QStringLiteral("question"))->setText(QStringLiteral("Мы?"));
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("notes"))
            ->setPlainText(QStringLiteral("на кухне"));
        dialog->findChild<QPushButton*>(QStringLiteral("record"))->click();
    });
    MenuItem(w, "NJournalManual")->trigger();
    QCOMPARE(offered, QDate::currentDate());
    const auto entries = EntriesIn(home_->JournalFile());
    QCOMPARE(entries.size(), std::size_t{1});
    QVERIFY(entries[0].manual);
    QCOMPARE(entries[0].spreadType, 7);
    QCOMPARE(QString::fromStdString(entries[0].spreadCaption), QStringLiteral("На отношения"));
    QCOMPARE(entries[0].cards, (std::vector<journal::Card>{{1, 16}, {2, 2}}));
    QCOMPARE(QDateTime::fromSecsSinceEpoch(entries[0].createdUnix).date(), laidOn);
    QCOMPARE(entries[0].question, std::string("Мы?"));
    QCOMPARE(entries[0].notes, std::string("на кухне"));
    QCOMPARE(entries[0].reading, w.SpreadCommands().State().ReadingHistory);
    QCOMPARE(CardsOnTable(w), 2);
    QVERIFY(!JournalOf(w)->Unsaved());
    // Saved again from the table, the same entry keeps its day.
    SaveReading(w, QStringLiteral("Мы?"), QStringLiteral("на кухне, вечером"));
    const auto again = EntriesIn(home_->JournalFile());
    QCOMPARE(again.size(), std::size_t{1});
    QCOMPARE(again[0].createdUnix, entries[0].createdUnix);
    QCOMPARE(again[0].notes, std::string("на кухне, вечером"));
}

void JournalWindowTest::searchFilterAndChart() {
    Tmainw& w = program_->W();
    LayByHand(w, 5, {16, 1});
    SaveReading(w, QStringLiteral("Работа"));
    LayByHand(w, 6, {2, 3});
    SaveReading(w, QStringLiteral("Дом"));
    LayByHand(w, 5, {5, 16});
    SaveReading(w, QStringLiteral("Поездка"), QStringLiteral("ЗАМЕТКА про лето"));
    JournalWindow* j = OpenJournal(program_->W());
    QVERIFY(j);
    QVERIFY(j->isVisible());
    QVERIFY(!(j->windowFlags() & Qt::MSWindowsFixedSizeDialogHint));
    QCOMPARE(List(j)->model()->rowCount(), 3);
    QCOMPARE(Cell(j, 0, 2), QStringLiteral("Поездка"));  // newest first
    QCOMPARE(Cell(j, 0, 3), CardNames({5, 16}));

    struct Case {
        const char* typed;
        QStringList questions;
    };
    const Case cases[] = {
        {"башня", {"Поездка", "Работа"}},  // a card's name, lower case
        {"заметка", {"Поездка"}},          // notes, upper case in the entry
        {"дом", {"Дом"}},
        {"первая строка", {"Поездка", "Дом", "Работа"}},  // the reading
        {"АШН", {"Поездка", "Работа"}},                   // inside a card's name
        {"ездк", {"Поездка"}},                            // inside the question
        {"нигде", {}},
    };
    auto* search = j->findChild<QLineEdit*>("search");
    auto* nothing = j->findChild<QLabel*>("nothingFound");
    for (const Case& c : cases) {
        search->clear();
        Type(search, QString::fromUtf8(c.typed));
        QStringList shown;
        for (int row = 0; row < List(j)->model()->rowCount(); ++row) shown << Cell(j, row, 2);
        QCOMPARE(shown, c.questions);
        // An empty answer is said over the list, and to a screen reader.
        QCOMPARE(nothing->isVisibleTo(j), c.questions.isEmpty());
    }
    QCOMPARE(nothing->text(), QStringLiteral("Ничего не найдено"));
    QCOMPARE(search->accessibleDescription(), QStringLiteral("Ничего не найдено"));
    search->clear();
    QVERIFY(!nothing->isVisibleTo(j));

    auto* card = j->findChild<QComboBox*>("cardFilter");
    card->setCurrentIndex(card->findData(16));
    QCOMPARE(List(j)->model()->rowCount(), 2);
    auto* chart = j->findChild<CardChart*>("cardChart");
    // Counted when looked at, under the filter set while it was hidden.
    j->findChild<QTabWidget*>("journalTabs")->setCurrentWidget(chart);
    QCOMPARE(chart->Counts()[15], 2);
    QCOMPARE(chart->Counts()[0], 1);
    QCOMPARE(chart->Counts()[1], 0);  // the filtered-out spread's cards are not counted
    card->setCurrentIndex(0);
    QCOMPARE(chart->Counts()[1], 1);

    auto* type = j->findChild<QComboBox*>("typeFilter");
    type->setCurrentIndex(type->findData(6));
    QCOMPARE(List(j)->model()->rowCount(), 1);
    QCOMPARE(Cell(j, 0, 2), QStringLiteral("Дом"));
}

void JournalWindowTest::datesAreTypedOrPickedByKeyboard() {
    {
        QDir().mkpath(QFileInfo(home_->JournalFile()).path());
        auto store = journal::Store::Open(home_->JournalFile().toStdString(), true);
        QVERIFY(store);
        for (const QDate day : {QDate(2024, 1, 10), QDate(2024, 2, 15), QDate(2024, 3, 20)}) {
            journal::Entry e;
            e.spreadType = 9;
            e.spreadCaption = "Самостоятельный";
            e.cards = {{1, day.month()}};
            e.createdUnix = QDateTime(day, QTime(12, 0)).toSecsSinceEpoch();
            e.question = day.toString(QStringLiteral("MMMM")).toStdString();
            QVERIFY(store->Save(e));
        }
    }
    JournalWindow* j = OpenJournal(program_->W());
    QVERIFY(j);
    QVERIFY(GiveKeyboard(j));
    auto shown = [j] {
        QStringList days;
        for (int row = 0; row < List(j)->model()->rowCount(); ++row) days << Cell(j, row, 2);
        return days.join(QLatin1Char(' '));
    };
    const QString january = QDate(2024, 1, 1).toString(QStringLiteral("MMMM"));
    const QString february = QDate(2024, 2, 1).toString(QStringLiteral("MMMM"));
    const QString march = QDate(2024, 3, 1).toString(QStringLiteral("MMMM"));
    QCOMPARE(shown(), QStringList({march, february, january}).join(QLatin1Char(' ')));
    auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
    };
    auto focusName = [] {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QString();
    };

    // Tab leaves the list at once, as from any other control; the row stays.
    List(j)->setFocus();
    List(j)->setCurrentIndex(List(j)->model()->index(1, 0));
    press(Qt::Key_Tab);
    QVERIFY2(focusName() != QLatin1String("entries"), "Tab kept the keyboard in the list");
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focusName(), QStringLiteral("entries"));
    QCOMPARE(List(j)->currentIndex().row(), 1);

    // «&Период с» by its letter, then the dates typed in, as they are shown.
    j->findChild<QLineEdit*>("search")->setFocus();
    QTest::sendKeyEvent(QTest::Click, static_cast<QWidget*>(nullptr), static_cast<Qt::Key>(0x041F),
                        QStringLiteral("п"), Qt::AltModifier);
    QTRY_VERIFY(j->findChild<QCheckBox*>("dateRange")->isChecked());
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("fromDate"));
    QTest::keyClicks(nullptr, QStringLiteral("01.02.2024"));
    auto* from = j->findChild<QDateEdit*>("fromDate");
    auto* to = j->findChild<QDateEdit*>("toDate");
    QCOMPARE(from->date(), QDate(2024, 2, 1));
    QCOMPARE(shown(), QStringList({march, february}).join(QLatin1Char(' ')));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("toDate"));
    QTest::keyClicks(nullptr, QStringLiteral("28.02.2024"));
    QCOMPARE(to->date(), QDate(2024, 2, 28));
    QCOMPARE(shown(), february);

    // The calendar as an aid: opened and worked by keys alone.
    struct Step {
        QDateEdit* field;
        std::vector<Qt::Key> keys;
        QDate date;
        QStringList listed;
    };
    const Step steps[] = {
        {to, {Qt::Key_Right, Qt::Key_PageDown}, QDate(2024, 3, 29), {march, february}},
        {from,
         {Qt::Key_PageUp, Qt::Key_Up, Qt::Key_Left},
         QDate(2023, 12, 24),
         {march, february, january}},
    };
    for (const Step& step : steps) {
        step.field->setFocus();
        press(Qt::Key_Down, Qt::AltModifier);
        auto* calendar = step.field->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        for (Qt::Key key : step.keys) press(key);
        press(Qt::Key_Return);
        QTRY_VERIFY(!calendar->isVisible());
        QCOMPARE(step.field->date(), step.date);
        QCOMPARE(shown(), step.listed.join(QLatin1Char(' ')));
        QVERIFY(step.field->hasFocus());
    }
}

void JournalWindowTest::deleteWaitsForTheWindowToCloseAndUndoBringsItBack() {
    Tmainw& w = program_->W();
    LayByHand(w, 5, {1});
    SaveReading(w, QStringLiteral("первый"));
    LayByHand(w, 5, {2});
    SaveReading(w, QStringLiteral("второй"));
    JournalWindow* j = OpenJournal(program_->W());
    Pick(j, 0);
    j->findChild<QPushButton*>("deleteEntry")->click();
    QCOMPARE(List(j)->model()->rowCount(), 1);
    QCOMPARE(Cell(j, 0, 2), QStringLiteral("первый"));
    QCOMPARE(EntriesIn(home_->JournalFile()).size(), std::size_t{2});  // still on disk

    QTest::keyClick(List(j), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(List(j)->model()->rowCount(), 2);
    QCOMPARE(Cell(j, 0, 2), QStringLiteral("второй"));

    Pick(j, 1);
    List(j)->setFocus();
    QTest::keyClick(List(j), Qt::Key_Delete);
    QCOMPARE(List(j)->model()->rowCount(), 1);
    j->close();
    const auto left = EntriesIn(home_->JournalFile());
    QCOMPARE(left.size(), std::size_t{1});
    QCOMPARE(left[0].question, std::string("второй"));
    // Closed, the deletion is final: undo has nothing left to bring back.
    j = OpenJournal(program_->W());
    QTest::keyClick(List(j), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(List(j)->model()->rowCount(), 1);
}

void JournalWindowTest::notesAndQuestionAreKeptAsTyped() {
    Tmainw& w = program_->W();
    LayByHand(w, 8, {9});
    SaveReading(w, QStringLiteral("Да или нет?"));
    JournalWindow* j = OpenJournal(program_->W());
    Pick(j, 0);
    auto* notes = j->findChild<QPlainTextEdit*>("entryNotes");
    auto* question = j->findChild<QLineEdit*>("entryQuestion");
    QCOMPARE(question->text(), QStringLiteral("Да или нет?"));
    Type(notes, QStringLiteral("Сбылось через неделю"));
    question->selectAll();
    Type(question, QStringLiteral("Уеду ли я?"));
    // No save step: the file catches up after a pause in typing.
    QTRY_COMPARE(EntriesIn(home_->JournalFile()).at(0).notes, std::string("Сбылось через неделю"));
    QTRY_COMPARE(EntriesIn(home_->JournalFile()).at(0).question, std::string("Уеду ли я?"));
    QCOMPARE(Cell(j, 0, 2), QStringLiteral("Уеду ли я?"));
    // What is typed just before the window closes is kept too.
    Type(notes, QStringLiteral("!"));
    j->close();
    QCOMPARE(EntriesIn(home_->JournalFile()).at(0).notes, std::string("Сбылось через неделю!"));

    // The reading's size follows Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl+wheel.
    j = OpenJournal(program_->W());
    Pick(j, 0);
    auto* reading = j->findChild<QPlainTextEdit*>("entryReading");
    const int normal = reading->font().pointSize();
    QTest::keyClick(j, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(j, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(reading->font().pointSize(), normal + 2);
    QTest::keyClick(j, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(reading->font().pointSize(), normal + 1);
    QTest::keyClick(j, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(reading->font().pointSize(), normal);
    // The wheel steps a point at a time within the keys' bounds; a plain
    // turn scrolls, and Ctrl+0 still finds the normal size.
    const struct {
        int delta;
        Qt::KeyboardModifiers modifiers;
        int turns;
        int points;
    } wheels[] = {
        {120, Qt::ControlModifier, 1, normal + 1},   {-120, Qt::ControlModifier, 2, normal - 1},
        {120, Qt::NoModifier, 1, normal - 1},        {-120, Qt::ControlModifier, 10, normal - 4},
        {120, Qt::ControlModifier, 40, normal + 20},
    };
    const QPoint at = reading->viewport()->rect().center();
    for (const auto& wheel : wheels) {
        for (int i = 0; i < wheel.turns; ++i) {
            QWheelEvent event(at, reading->viewport()->mapToGlobal(at), {}, {0, wheel.delta},
                              Qt::NoButton, wheel.modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(reading->viewport(), &event);
        }
        QCOMPARE(reading->font().pointSize(), wheel.points);
    }
    QTest::keyClick(j, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(reading->font().pointSize(), normal);
}

void JournalWindowTest::longListComesInAsScrolledAndCtrlATakesAll() {
    // More entries than the list loads at once: the totals count them all,
    // an opened entry far down stays open through a search, and Ctrl+A
    // selects (and so deletes or exports) every one, loaded or not.
    constexpr int kEntries = 260;
    {
        QDir().mkpath(QFileInfo(home_->JournalFile()).path());
        auto store = journal::Store::Open(home_->JournalFile().toStdString(), true);
        QVERIFY(store);
        for (int n = 0; n < kEntries; ++n) {
            journal::Entry e;
            e.spreadType = 5;
            e.spreadCaption = "Расклад на ситуацию";
            e.cards = {{1, n % kCardCount + 1}};
            e.createdUnix = 1700000000 + n * 3600;
            e.question = "вопрос " + std::to_string(n);
            QVERIFY(store->Save(e));
        }
    }
    JournalWindow* j = OpenJournal(program_->W());
    QVERIFY(j);
    auto* model = qobject_cast<JournalListModel*>(List(j)->model());
    QVERIFY(model->rowCount() < kEntries);
    QCOMPARE(model->Total(), kEntries);
    QCOMPARE(j->findChild<QLabel*>("journalStatus")->text(), QStringLiteral("Записей: 260"));
    j->findChild<QTabWidget*>("journalTabs")->setCurrentIndex(1);
    QCOMPARE(j->findChild<CardChart*>("cardChart")->Counts()[0], 12);  // card 1: n = 0, 22 … 242

    List(j)->setFocus();
    QTest::keyClick(List(j), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(List(j)->selectionModel()->selectedRows().size(), kEntries);
    j->findChild<QPushButton*>("deleteEntry")->click();
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(j->findChild<QLabel*>("journalStatus")->text(),
             QStringLiteral("Записей: 0. Удалено записей: 260. Ctrl+Z — вернуть"));
    QTest::keyClick(List(j), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(model->Total(), kEntries);

    // Scrolled to the end, the rest comes in, oldest last.
    List(j)->scrollToBottom();
    QTRY_COMPARE(model->rowCount(), kEntries);
    QCOMPARE(Cell(j, kEntries - 1, 2), QStringLiteral("вопрос 0"));
    Pick(j, 200);
    QCOMPARE(Cell(j, 200, 2), QStringLiteral("вопрос 59"));

    // A search that keeps it: the list starts again short, the entry stays.
    auto* search = j->findChild<QLineEdit*>("search");
    search->setText(QStringLiteral("вопрос"));
    QTRY_COMPARE(List(j)->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(List(j)->selectionModel()->selectedRows().front().row(), 200);
    QCOMPARE(Cell(j, 200, 2), QStringLiteral("вопрос 59"));
    search->clear();
}

void JournalWindowTest::savedAgainAfterADeleteTheEntryStays() {
    // Deleted in the journal window, then saved again from the main window
    // before that window closed: the save is the user's newer word.
    Tmainw& w = program_->W();
    program_->Start();
    program_->Stop();
    SaveReading(w, QStringLiteral("Останется?"));
    JournalWindow* j = OpenJournal(w);
    QVERIFY(j);
    Pick(j, 0);
    j->findChild<QPushButton*>("deleteEntry")->click();
    QCOMPARE(List(j)->model()->rowCount(), 0);
    program_->Start();
    program_->Stop();
    OnNextModal([](QWidget* dialog) { dialog->findChild<QPushButton*>("save")->click(); });
    MenuItem(w, "NJournalSave")->trigger();
    // Shown again at once, not only after the window is reopened.
    QTRY_COMPARE(List(j)->model()->rowCount(), 1);
    QCOMPARE(Cell(j, 0, 2), QStringLiteral("Останется?"));
    j->close();
    const auto entries = EntriesIn(home_->JournalFile());
    QCOMPARE(entries.size(), std::size_t{1});
    QCOMPARE(entries[0].cards.size(), std::size_t{2});
    // And Ctrl+Z has nothing of it left to undo.
    j = OpenJournal(w);
    QTest::keyClick(List(j), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(List(j)->model()->rowCount(), 1);
}

void JournalWindowTest::twoViewsOfOneEntryNeverOverwriteNewerText() {
    Tmainw& w = program_->W();
    program_->Start();
    program_->Stop();
    SaveReading(w, QStringLiteral("Вопрос"), QStringLiteral("старые заметки"));
    JournalWindow* j = OpenJournal(w);
    QVERIFY(j);
    Pick(j, 0);
    auto* notes = j->findChild<QPlainTextEdit*>("entryNotes");
    auto* conflict = j->findChild<QLabel*>("entryConflict");
    QCOMPARE(notes->toPlainText(), QStringLiteral("старые заметки"));

    // The main window saves newer notes: the journal's view shows them.
    program_->Start();
    program_->Stop();
    SaveReading(w, QStringLiteral("Вопрос"), QStringLiteral("новые из главного окна"));
    QTRY_COMPARE(notes->toPlainText(), QStringLiteral("новые из главного окна"));
    QVERIFY(conflict->isHidden());

    // Typed in the view, and before its pause is over another program
    // writes the entry: the view's write from the older text is refused, the
    // newer text shown, and what was typed is in the clipboard. (No event is
    // handled between the keys and the other write, so the pause cannot end
    // first.)
    QApplication::clipboard()->clear();
    notes->moveCursor(QTextCursor::End);
    Type(notes, QStringLiteral(" и моя приписка"));
    {
        auto other = journal::Store::Open(home_->JournalFile().toStdString(), false);
        QVERIFY(other);
        const journal::Entry now = other->Load(1).value();
        QVERIFY(other->SetNotes(now.id, now.revision, "третьи, из другой программы"));
    }
    QTRY_VERIFY(conflict->isVisible());
    QVERIFY2(conflict->text().contains(
                 QStringLiteral("Запись изменена в другом окне; показан новый текст.")),
             qPrintable(conflict->text()));
    QCOMPARE(notes->toPlainText(), QStringLiteral("третьи, из другой программы"));
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("новые из главного окна и моя приписка"));
    QCOMPARE(EntriesIn(home_->JournalFile()).at(0).notes,
             std::string("третьи, из другой программы"));

    // The other way round: the main window's save dialog is open when the
    // view's edit is written. Its save is refused and it says so; it shows
    // the newer text, with its own typing in the clipboard, and saves that.
    program_->Start();
    program_->Stop();
    notes->moveCursor(QTextCursor::End);
    Type(notes, QStringLiteral("!"));
    QString said;
    QString offered;
    bool stillUp = false;
    OnNextModal([&](QWidget* dialog) {
        QVERIFY(j->FlushEdits());
        auto* typed = dialog->findChild<QPlainTextEdit*>("notes");
        typed->setPlainText(QStringLiteral("из диалога"));
        dialog->findChild<QPushButton*>("save")->click();
        stillUp = dialog->isVisible();
        said = dialog->findChild<QLabel*>("saveFault")->text();
        offered = typed->toPlainText();
        dialog->findChild<QPushButton*>("save")->click();
    });
    MenuItem(w, "NJournalSave")->trigger();
    QTRY_VERIFY(!offered.isEmpty());
    QVERIFY(stillUp);
    QVERIFY2(said.contains(QStringLiteral("Запись изменена в другом окне; показан новый текст.")),
             qPrintable(said));
    QCOMPARE(offered, QStringLiteral("третьи, из другой программы!"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Вопрос\nиз диалога"));
    j->close();
    const auto entries = EntriesIn(home_->JournalFile());
    QCOMPARE(entries.size(), std::size_t{1});
    QCOMPARE(entries[0].notes, std::string("третьи, из другой программы!"));
    QCOMPARE(entries[0].cards.size(), std::size_t{3});
    QVERIFY(program_->TakeBoxes().empty());
}

QTEST_MAIN(JournalWindowTest)
#include "journal_window_test.moc"
