// «Статистика» on the real journal window: opened by its button, the
// period and spread type narrow the table of cards, the cards that keep
// coming back are named, days with entries are marked on the calendar, and
// Enter on a day lists that day's entries in the journal window.
#include "ui/journal/stats_window.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextCharFormat>

#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/program_fixture.h"
#include "ui/journal/journal_list_model.h"

using namespace ovlanta;
using namespace ovlanta::test;

class StatsWindowTest : public ProgramTest {
    Q_OBJECT

  public:
    // Each test function starts from a fresh data folder.
    StatsWindowTest() : ProgramTest(DataFolder::Fresh) {}

  private slots:
    void periodTypeTableCalendarAndTheDayInTheJournal();
};

namespace {

// One seeded entry: whole days back from today, the local hour, the spread type and the card
// numbers in position order.
struct Seed {
    int daysAgo;
    int hour;
    int spreadType;
    std::vector<int> cards;
};

// Entries at local times of this machine, as the user made them here.
void SeedJournal(const QString& path, std::initializer_list<Seed> seeds) {
    // The folder of the journal file is made first, before the store is opened on it.
    QDir().mkpath(QFileInfo(path).path());
    auto store = journal::Store::Open(path.toStdString(), true);
    QVERIFY(store);
    for (const Seed& s : seeds) {
        // Local wall time on a past date. Its own offset from UTC is stored in minutes, so the
        // calendar day stays as seeded.
        const QDateTime when(QDate::currentDate().addDays(-s.daysAgo), QTime(s.hour, 0));
        journal::Entry e;
        e.spreadType = s.spreadType;
        e.spreadCaption = "Расклад";
        for (std::size_t i = 0; i < s.cards.size(); ++i)
            e.cards.push_back({static_cast<int>(i) + 1, s.cards[i]});
        e.createdUnix = when.toSecsSinceEpoch();
        e.utcOffsetMinutes = when.offsetFromUtc() / 60;
        QVERIFY(store->Save(e));
    }
}

// Each table row as "name=count" from columns 0 and 1, so a whole table compares as one string
// list.
QStringList Rows(QTableWidget* table) {
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows << table->item(row, 0)->text() + QLatin1Char('=') + table->item(row, 1)->text();
    return rows;
}

}  // namespace

void StatsWindowTest::periodTypeTableCalendarAndTheDayInTheJournal() {
    // Card 16 is laid four times, on days 0, 0, 1 and 3 ago. Cards 1 and 2 appear once in that
    // span, card 3 at 60 days and card 4 at 400. Spread type 6 is used only by today's 11 o'clock
    // entry.
    SeedJournal(home_->JournalFile(), {
                                          {0, 10, 5, {16, 1}},
                                          {0, 11, 6, {16}},
                                          {1, 10, 5, {16}},
                                          {3, 10, 5, {16, 2}},
                                          {60, 10, 5, {3}},
                                          {400, 10, 5, {4}},
                                      });
    JournalWindow* j = OpenJournal(program_->W());
    QVERIFY(j);
    auto* button = j->findChild<QPushButton*>(QStringLiteral("statistics"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Ст&атистика…"));
    button->click();
    auto* stats = j->findChild<StatsWindow*>(QStringLiteral("statsWindow"));
    QVERIFY(stats);
    QVERIFY(stats->isVisible());
    QCOMPARE(stats->windowTitle(), QStringLiteral("Статистика"));
    auto* period = stats->findChild<QComboBox*>(QStringLiteral("statsPeriod"));
    auto* type = stats->findChild<QComboBox*>(QStringLiteral("statsType"));
    auto* total = stats->findChild<QLabel*>(QStringLiteral("statsTotal"));
    auto* table = stats->findChild<QTableWidget*>(QStringLiteral("statsCards"));
    auto* recurring = stats->findChild<QLabel*>(QStringLiteral("statsRecurring"));
    QCOMPARE(period->currentText(), QStringLiteral("30 дней"));
    QCOMPARE(type->currentText(), QStringLiteral("Все расклады"));

    // The card name as the table shows it, so the expected rows do not spell out names.
    const QString tower = CardNames({16});
    struct Case {
        const char* period;
        int type;
        QString total;
        QStringList rows;
        bool towerComesBack;
    };
    // The totals follow the seeds. 7 and 30 days cover the four recent entries, 3 months adds the
    // 60-day one for 5, and all time adds the 400-day one for 6. Type 6 leaves only today's single
    // Tower.
    const Case cases[] = {
        {"30 дней", 0, "4", {tower + "=4", CardNames({1}) + "=1", CardNames({2}) + "=1"}, false},
        {"7 дней", 0, "4", {tower + "=4", CardNames({1}) + "=1", CardNames({2}) + "=1"}, true},
        {"7 дней", 6, "1", {tower + "=1"}, false},
        {"3 месяца",
         0,
         "5",
         {tower + "=4", CardNames({1}) + "=1", CardNames({2}) + "=1", CardNames({3}) + "=1"},
         false},
        {"Всё время",
         0,
         "6",
         {tower + "=4", CardNames({1}) + "=1", CardNames({2}) + "=1", CardNames({3}) + "=1",
          CardNames({4}) + "=1"},
         false},
    };
    for (const Case& c : cases) {
        const QString name =
            QString::fromUtf8(c.period) + QLatin1Char('/') + QString::number(c.type);
        // Type items carry the spread type as data, and 0 means every spread. The type is set
        // before the period in each case.
        type->setCurrentIndex(type->findData(c.type));
        period->setCurrentIndex(period->findText(QString::fromUtf8(c.period)));
        QCOMPARE(total->text(), QStringLiteral("Записей за период: ") + c.total);
        QVERIFY2(Rows(table) == c.rows, qPrintable(name + ": " + Rows(table).join(", ")));
        // Three different days in a period under four weeks; only two weeks in longer ones.
        QVERIFY2(recurring->text().contains(tower) == c.towerComesBack,
                 qPrintable(name + ": " + recurring->text()));
    }
    // The loop ends on «Всё время», whose text states that no card comes back and names the
    // three-weeks rule.
    QVERIFY(recurring->text().startsWith(QStringLiteral("Возвращающихся карт нет")));
    QVERIFY(recurring->text().contains(QStringLiteral("в трёх разных неделях")));

    // «Даты…» shows the two dates, and the period is theirs.
    auto* from = stats->findChild<QDateEdit*>(QStringLiteral("statsFrom"));
    auto* to = stats->findChild<QDateEdit*>(QStringLiteral("statsTo"));
    // The date edits stay hidden until «Даты…» is chosen.
    QVERIFY(!from->isVisibleTo(stats));
    period->setCurrentIndex(period->findText(QStringLiteral("Даты…")));
    QVERIFY(from->isVisibleTo(stats) && to->isVisibleTo(stats));
    // Both ends are three days ago, so only that entry counts: cards 16 and 2, once each.
    from->setDate(QDate::currentDate().addDays(-3));
    to->setDate(QDate::currentDate().addDays(-3));
    // Equal counts go by card number.
    QCOMPARE(Rows(table), (QStringList{CardNames({2}) + "=1", tower + "=1"}));

    // Today's two entries mark today; an empty day of the month stays plain.
    type->setCurrentIndex(0);
    auto* calendar = stats->findChild<QCalendarWidget*>(QStringLiteral("statsCalendar"));
    const QDate today = QDate::currentDate();
    calendar->setSelectedDate(today);
    const QTextCharFormat marked = calendar->dateTextFormat(today);
    QCOMPARE(marked.fontWeight(), int(QFont::Bold));
    QCOMPARE(marked.toolTip(), QStringLiteral("Записей: 2"));
    // A day five away that stays in this month: for today.day() > 5, minus five is still day 1 or
    // later; otherwise plus five reaches at most day 10. No entry is seeded on either day.
    QDate empty = today.day() > 5 ? today.addDays(-5) : today.addDays(5);
    QCOMPARE(calendar->dateTextFormat(empty).fontWeight(), int(QFont::Normal));
    // The days label lists each day of the month with its count, for example "14 — 2".
    QVERIFY2(stats->findChild<QLabel*>(QStringLiteral("statsDays"))
                 ->text()
                 .contains(QStringLiteral("%1 — 2").arg(today.day())),
             qPrintable(stats->findChild<QLabel*>(QStringLiteral("statsDays"))->text()));
    QCOMPARE(calendar->accessibleDescription(),
             today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(": записей: 2"));

    // Enter on the day: the journal lists that day's entries alone.
    auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(view);
    // The stats window is made active so the key events reach the focused view.
    QApplication::setActiveWindow(stats);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    // Enter on the day turns on the journal's date range and sets both ends to that day.
    QVERIFY(j->findChild<QCheckBox*>(QStringLiteral("dateRange"))->isChecked());
    QCOMPARE(j->findChild<QDateEdit*>(QStringLiteral("fromDate"))->date(), today);
    QCOMPARE(j->findChild<QDateEdit*>(QStringLiteral("toDate"))->date(), today);
    QCOMPARE(List(j)->model()->rowCount(), 2);

    // Escape closes the window.
    QTest::keyClick(view, Qt::Key_Escape);
    // QTRY waits until the window is destroyed, not only hidden, since findChild must return null.
    QTRY_VERIFY(!j->findChild<StatsWindow*>(QStringLiteral("statsWindow")));
}

QTEST_MAIN(StatsWindowTest)
#include "stats_window_test.moc"
