// Every calendar the program shows speaks Russian on a desktop that does
// not: the pop-up calendars of the journal's filter, of the statistics'
// period and of a spread laid by hand, and the statistics' own calendar.
// Each names its month and days in Russian and starts the week on Monday.
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/program_fixture.h"
#include "ui/journal/stats_window.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// What of calendar is not Russian, named by where it is; empty when all is.
QString NotRussian(const QString& where, QCalendarWidget* calendar) {
    const QLocale ru(QLocale::Russian);
    QStringList wrong;
    if (calendar->firstDayOfWeek() != Qt::Monday)
        wrong << QStringLiteral("the week starts on day %1").arg(calendar->firstDayOfWeek());
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    const int shown = calendar->monthShown();
    const QStringList months{ru.standaloneMonthName(shown), ru.monthName(shown)};
    if (!month || !months.contains(month->text(), Qt::CaseInsensitive))
        wrong << QStringLiteral("month «%1»").arg(month ? month->text() : QString());
    // The header row of the days; the week numbers' column, where shown, first.
    auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    const int first = calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
    const QString monday =
        days ? days->model()->index(0, first).data().toString() : QStringLiteral("(no days)");
    const QStringList mondays{ru.dayName(Qt::Monday, QLocale::ShortFormat),
                              ru.standaloneDayName(Qt::Monday, QLocale::ShortFormat)};
    if (!mondays.contains(monday, Qt::CaseInsensitive))
        wrong << QStringLiteral("first day «%1»").arg(monday);
    return wrong.isEmpty() ? QString()
                           : QStringLiteral("%1: %2").arg(where, wrong.join(QStringLiteral(", ")));
}

// The calendars of window: its own and those its date fields pop up.
QStringList NotRussianIn(QWidget* window) {
    QStringList wrong;
    QList<QCalendarWidget*> calendars;
    QStringList names;
    for (auto* field : window->findChildren<QDateTimeEdit*>()) {
        if (!field->calendarPopup()) continue;
        calendars << field->calendarWidget();
        names << field->objectName();
    }
    for (auto* calendar : window->findChildren<QCalendarWidget*>()) {
        if (calendars.contains(calendar)) continue;
        calendars << calendar;
        names << calendar->objectName();
    }
    const qsizetype seen = calendars.size();
    for (qsizetype i = 0; i < seen; ++i) {
        const QString found = NotRussian(names.at(i), calendars.at(i));
        if (!found.isEmpty()) wrong << found;
    }
    if (seen == 0) wrong << window->objectName() + QStringLiteral(": no calendar");
    return wrong;
}

}  // namespace

class CalendarsTest : public ProgramTest {
    Q_OBJECT

  private slots:
    void initTestCase();
    void everyCalendarIsRussian();
};

void CalendarsTest::initTestCase() {
    // The desktop's language, which the program does not follow.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void CalendarsTest::everyCalendarIsRussian() {
    Tmainw& w = program_->W();
    QStringList wrong;
    bool laidByHand = false;
    OnNextModal([&](QWidget* dialog) {
        laidByHand = true;
        wrong << NotRussianIn(dialog);
        qobject_cast<QDialog*>(dialog)->reject();
    });
    MenuItem(w, "NJournalManual")->trigger();
    QVERIFY(laidByHand);

    JournalWindow* j = OpenJournal(w);
    QVERIFY(j);
    wrong << NotRussianIn(j);
    j->findChild<QPushButton*>(QStringLiteral("statistics"))->click();
    auto* stats = j->findChild<StatsWindow*>(QStringLiteral("statsWindow"));
    QVERIFY(stats);
    wrong << NotRussianIn(stats);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

QTEST_MAIN(CalendarsTest)
#include "calendars_test.moc"
