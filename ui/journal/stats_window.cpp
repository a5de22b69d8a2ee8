/*
 * The journal's statistics window. A period combo, with two date edits for «Даты…», and a spread
 * type combo make a journal::Filter. ShowStatistics reads the total, per-card counts and recurring
 * cards for that filter; ShowMonth reads per-day counts for the month the calendar shows, marks
 * those days and lists them in a label. DescribeDay reads the selected day's count from
 * dayCounts_, so ShowMonth must fill it first. Choosing a calendar day emits DayChosen with that
 * day and the current type.
 */
#include "ui/journal/stats_window.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <numeric>

#include "deckformat/card_files.h"
#include "ui/journal/journal_faults.h"
#include "ui/journal/journal_menu.h"
#include "ui/kit/announcer.h"
#include "ui/kit/card_name.h"

namespace ovlanta {
namespace {

// The period combo's items: how far back from today, or the two ends.
enum Period { kWeek, kMonth, kQuarter, kYear, kAll, kDates };

// Makes a label whose & letter moves focus to the control.
QLabel* Buddy(const QString& text, QWidget* control, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(control);
    return label;
}

}  // namespace

StatsWindow::StatsWindow(JournalMenu* menu, QWidget* parent)
    : QWidget(parent, Qt::Window), menu_(menu) {
    setObjectName(QStringLiteral("statsWindow"));
    setWindowTitle(QStringLiteral("Статистика"));
    setAccessibleName(QStringLiteral("Статистика дневника"));
    setAttribute(Qt::WA_DeleteOnClose);
    announcer_ = new Announcer(this);
    auto* layout = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    period_ = new QComboBox(this);
    period_->setObjectName(QStringLiteral("statsPeriod"));
    period_->setAccessibleName(QStringLiteral("Период"));
    period_->addItems({QStringLiteral("7 дней"), QStringLiteral("30 дней"),
                       QStringLiteral("3 месяца"), QStringLiteral("Год"),
                       QStringLiteral("Всё время"), QStringLiteral("Даты…")});
    // The combo's indices follow the Period order, which CurrentFilter switches on.
    period_->setCurrentIndex(kMonth);
    const QDate today = QDate::currentDate();
    // The date edits start a month back and today, and stay hidden until «Даты…» is chosen.
    from_ = new QDateEdit(today.addMonths(-1), this);
    from_->setObjectName(QStringLiteral("statsFrom"));
    from_->setAccessibleName(QStringLiteral("Начало периода"));
    to_ = new QDateEdit(today, this);
    to_->setObjectName(QStringLiteral("statsTo"));
    to_->setAccessibleName(QStringLiteral("Конец периода"));
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setVisible(false);
    }
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("statsType"));
    type_->setAccessibleName(QStringLiteral("Тип расклада"));
    // Data 0 stands for all spread types; the other items carry their type code.
    type_->addItem(QStringLiteral("Все расклады"), 0);
    for (int code = kFirstSpreadType; code <= kLastSpreadType; ++code)
        type_->addItem(menu_->Table().SpreadCaption(code), code);
    auto* toLabel = Buddy(QStringLiteral("по"), to_, this);
    toLabel->setVisible(false);
    bar->addWidget(Buddy(QStringLiteral("&Период:"), period_, this));
    bar->addWidget(period_);
    bar->addWidget(from_);
    bar->addWidget(toLabel);
    bar->addWidget(to_);
    bar->addWidget(Buddy(QStringLiteral("&Расклад:"), type_, this));
    bar->addWidget(type_, 1);
    layout->addLayout(bar);

    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("statsTotal"));
    layout->addWidget(total_);
    cards_ = new QTableWidget(0, 2, this);
    cards_->setObjectName(QStringLiteral("statsCards"));
    cards_->setAccessibleName(QStringLiteral("Как часто выпадали карты, частые сверху"));
    cards_->setHorizontalHeaderLabels({QStringLiteral("Карта"), QStringLiteral("Записей")});
    cards_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cards_->setSelectionBehavior(QAbstractItemView::SelectRows);
    cards_->setSelectionMode(QAbstractItemView::SingleSelection);
    cards_->setTabKeyNavigation(false);
    cards_->verticalHeader()->hide();
    cards_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    cards_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(Buddy(QStringLiteral("&Карты:"), cards_, this));
    layout->addWidget(cards_, 1);
    recurring_ = new QLabel(this);
    recurring_->setObjectName(QStringLiteral("statsRecurring"));
    recurring_->setWordWrap(true);
    recurring_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    recurring_->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(recurring_);

    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("statsCalendar"));
    calendar_->setAccessibleName(QStringLiteral("Календарь записей"));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(
        Buddy(QStringLiteral("Ка&лендарь (Enter — записи дня в дневнике):"), calendar_, this));
    layout->addWidget(calendar_);
    days_ = new QLabel(this);
    days_->setObjectName(QStringLiteral("statsDays"));
    days_->setWordWrap(true);
    days_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    days_->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(days_);

    // The date edits show only for «Даты…». The calendar's day counts do not depend on the period,
    // so only the statistics are read again.
    connect(period_, &QComboBox::currentIndexChanged, this, [this, toLabel](int index) {
        for (QWidget* w : std::initializer_list<QWidget*>{from_, toLabel, to_})
            w->setVisible(index == kDates);
        ShowStatistics();
    });
    connect(from_, &QDateEdit::dateChanged, this, &StatsWindow::ShowStatistics);
    connect(to_, &QDateEdit::dateChanged, this, &StatsWindow::ShowStatistics);
    // The type filters both the statistics and the day counts, so both are refreshed; the same
    // holds for a change to the journal.
    connect(type_, &QComboBox::currentIndexChanged, this, &StatsWindow::Refresh);
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, &StatsWindow::ShowMonth);
    connect(calendar_, &QCalendarWidget::selectionChanged, this, &StatsWindow::DescribeDay);
    // A single click and activation (Enter or a double click) both emit DayChosen with the current
    // type.
    auto choose = [this](QDate day) { emit DayChosen(day, type_->currentData().toInt()); };
    connect(calendar_, &QCalendarWidget::activated, this, choose);
    connect(calendar_, &QCalendarWidget::clicked, this, choose);
    connect(menu_, &JournalMenu::JournalChanged, this, &StatsWindow::Refresh);

    auto* close = new QAction(this);
    close->setObjectName(QStringLiteral("statsClose"));
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape works anywhere in the window, and closing it deletes it because of WA_DeleteOnClose.
    close->setShortcutContext(Qt::WindowShortcut);
    addAction(close);
    connect(close, &QAction::triggered, this, &QWidget::close);
    resize(520, 680);
}

journal::Filter StatsWindow::CurrentFilter() const {
    journal::Filter f;
    f.spreadType = type_->currentData().toInt();
    const QDate today = QDate::currentDate();
    QDate from;
    QDate to = today;
    // Every range ends today and includes it. kWeek goes back 6 days, so it holds 7 days; kMonth
    // holds 30. kQuarter and kYear add one day so that the same date three months or a year back
    // is left out.
    switch (period_->currentIndex()) {
        case kWeek:
            from = today.addDays(-6);
            break;
        case kMonth:
            from = today.addDays(-29);
            break;
        case kQuarter:
            from = today.addMonths(-3).addDays(1);
            break;
        case kYear:
            from = today.addYears(-1).addDays(1);
            break;
        case kDates:
            // Dates typed the wrong way round are swapped instead of giving an empty range.
            from = std::min(from_->date(), to_->date());
            to = std::max(from_->date(), to_->date());
            break;
        default:
            // «Всё время» returns with only the spread type set; the time bounds keep Filter's
            // defaults.
            return f;
    }
    // The first day runs from its local start and the last to its local end, so both are counted
    // whole.
    f.fromUnix = from.startOfDay().toSecsSinceEpoch();
    f.toUnix = to.endOfDay().toSecsSinceEpoch();
    return f;
}

void StatsWindow::Refresh() {
    ShowStatistics();
    ShowMonth();
}

void StatsWindow::ShowStatistics() {
    journal::Stats stats;
    // With no store, or after a failed read that has been reported, the default Stats are shown.
    if (auto store = menu_->Store(false)) {
        auto read = store->Statistics(CurrentFilter());
        if (!read) {
            ReportJournalFault(menu_->Desktop(), this, read.failure());
        } else {
            stats = std::move(*read);
        }
    }
    total_->setText(QStringLiteral("Записей за период: %1").arg(stats.entries));
    std::vector<int> order(journal::kJournalCards);
    // order holds card numbers 1 to kJournalCards, while stats.cards is indexed by card minus one.
    // The stable sort puts the most frequent first, and cards with equal counts keep their number
    // order.
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return stats.cards[static_cast<std::size_t>(a - 1)] >
               stats.cards[static_cast<std::size_t>(b - 1)];
    });
    // After the descending sort every zero count sits at the end, so cutting from the first zero
    // drops exactly those. For counts 0, 3, 3, 1 of cards 1 to 4, the order is 2, 3, 4, 1, which
    // becomes 2, 3, 4.
    order.erase(std::find_if(
                    order.begin(), order.end(),
                    [&](int card) { return stats.cards[static_cast<std::size_t>(card - 1)] == 0; }),
                order.end());
    cards_->setRowCount(static_cast<int>(order.size()));
    for (int row = 0; row < cards_->rowCount(); ++row) {
        const int card = order[static_cast<std::size_t>(row)];
        const int count = stats.cards[static_cast<std::size_t>(card - 1)];
        auto* name = new QTableWidgetItem(CardNameText(card));
        auto* number = new QTableWidgetItem(QString::number(count));
        number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Each cell says its whole row, the one the user is on.
        const QString said = QStringLiteral("%1: %2").arg(name->text()).arg(count);
        for (QTableWidgetItem* item : {name, number}) item->setData(Qt::AccessibleTextRole, said);
        cards_->setItem(row, 0, name);
        cards_->setItem(row, 1, number);
    }
    // byDays picks whether recurring cards are counted across days or across weeks.
    const QString unit = stats.byDays ? QStringLiteral("в трёх разных днях")
                                      : QStringLiteral("в трёх разных неделях");
    QStringList names;
    for (int card : stats.recurring) names << CardNameText(card);
    recurring_->setText(
        names.isEmpty()
            ? QStringLiteral("Возвращающихся карт нет: ни одна не выпала %1 или больше.").arg(unit)
            : QStringLiteral("Возвращаются (выпали %1 или больше): %2.")
                  .arg(unit, names.join(QStringLiteral(", "))));
    // The accessible name follows the new text, so a focused label is read with its current
    // content.
    recurring_->setAccessibleName(recurring_->text());
}

void StatsWindow::ShowMonth() {
    const int year = calendar_->yearShown();
    const int month = calendar_->monthShown();
    // Emptied first so that a missing store or a failed read leaves no counts from the last month,
    // and DescribeDay reads zero.
    dayCounts_.clear();
    if (auto store = menu_->Store(false)) {
        journal::Filter f;
        f.spreadType = type_->currentData().toInt();
        auto read = store->DayCounts(f, year, month);
        if (!read) {
            ReportJournalFault(menu_->Desktop(), this, read.failure());
        } else {
            dayCounts_ = std::move(*read);
        }
    }
    calendar_->setDateTextFormat(QDate(), QTextCharFormat());  // the last month's marks go
    QTextCharFormat marked;
    marked.setFontWeight(QFont::Bold);
    marked.setForeground(palette().color(QPalette::Link));
    QStringList listed;
    // dayCounts_[i] belongs to day i+1 of the shown month. The calendar stores a copy of the
    // format, so changing the tooltip for the next day leaves earlier days as they are.
    for (std::size_t i = 0; i < dayCounts_.size(); ++i) {
        if (dayCounts_[i] == 0) continue;
        const int day = static_cast<int>(i) + 1;
        marked.setToolTip(QStringLiteral("Записей: %1").arg(dayCounts_[i]));
        calendar_->setDateTextFormat(QDate(year, month, day), marked);
        listed << QStringLiteral("%1 — %2").arg(day).arg(dayCounts_[i]);
    }
    const QString monthName = calendar_->locale().standaloneMonthName(month, QLocale::LongFormat);
    const QString title =
        monthName.left(1).toUpper() + monthName.mid(1) + QLatin1Char(' ') + QString::number(year);
    days_->setText(listed.isEmpty() ? QStringLiteral("%1: записей нет.").arg(title)
                                    : QStringLiteral("%1, дни с записями (число — записей): %2.")
                                          .arg(title, listed.join(QStringLiteral(", "))));
    days_->setAccessibleName(days_->text());
    // The day counts changed, so the selected day's description is rebuilt.
    DescribeDay();
}

void StatsWindow::DescribeDay() {
    const QDate day = calendar_->selectedDate();
    int count = 0;
    // The selected day may lie outside the shown month after paging; it then counts as zero, as
    // does a day beyond the counts read.
    if (day.year() == calendar_->yearShown() && day.month() == calendar_->monthShown() &&
        day.day() <= static_cast<int>(dayCounts_.size()))
        count = dayCounts_[static_cast<std::size_t>(day.day() - 1)];
    const QString text =
        day.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(": ") +
        (count == 0 ? QStringLiteral("записей нет") : QStringLiteral("записей: %1").arg(count));
    calendar_->setAccessibleDescription(text);
    // The description is always set, but it is only announced while the calendar or a child of it
    // has focus, so a refresh caused by another control stays quiet.
    if (calendar_->hasFocus() || calendar_->isAncestorOf(focusWidget()))
        announcer_->Announce(focusWidget(), text);
}

}  // namespace ovlanta
