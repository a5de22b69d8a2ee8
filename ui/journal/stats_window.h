#pragma once
// «Статистика»: patterns over time in the journal. For a period and a
// spread type: how many entries, how often each card came (a table a screen
// reader reads row by row), the cards that keep coming back, and a month
// calendar whose days with entries are marked; choosing a day shows that
// day's entries in the journal window.
#include <QDate>
#include <QWidget>

#include "journal/journal.h"

class QCalendarWidget;
class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;

namespace ovlanta {

class Announcer;
class JournalMenu;

class StatsWindow : public QWidget {
    Q_OBJECT

  public:
    StatsWindow(JournalMenu* menu, QWidget* parent);

    // Reads the statistics and the shown month again.
    void Refresh();
    // The period and spread type chosen, as a filter.
    journal::Filter CurrentFilter() const;

  signals:
    // A day of the calendar chosen (Enter or a click): its entries of the
    // chosen spread type (0: any) are to be listed.
    void DayChosen(QDate day, int spreadType);

  private:
    void ShowStatistics();
    void ShowMonth();
    // The chosen day's count, on the calendar for a screen reader.
    void DescribeDay();

    JournalMenu* menu_;
    QComboBox* period_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QComboBox* type_ = nullptr;
    QLabel* total_ = nullptr;
    QTableWidget* cards_ = nullptr;
    QLabel* recurring_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    QLabel* days_ = nullptr;
    std::vector<int> dayCounts_;  // the shown month's, [0] the 1st
    Announcer* announcer_ = nullptr;
};

}  // namespace ovlanta
