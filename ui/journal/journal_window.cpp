/*
 * A window over the journal: a filter bar, a paged list of entries, and tabs holding the opened
 * entry and a chart of card counts. It borrows the store from JournalMenu::Store(false) on each
 * Refresh, so it never makes a journal itself, and LeaveJournal drops that store. Refresh lists
 * the entries that match the filters and keeps the opened entry selected. Selecting exactly one
 * row loads it into JournalEntryView, whose edits come back through Write one field at a time.
 * Deletions are only marked until Purge runs on close, on leaving the journal or in the
 * destructor. The shownOwnChange_ flag lets the JournalChanged that follows this window's own
 * change pass without a second refresh.
 */
#include "ui/journal/journal_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimeZone>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <utility>

#include "deckformat/card_files.h"
#include "engine/spread.h"
#include "ui/journal/card_chart.h"
#include "ui/journal/journal_entry_view.h"
#include "ui/journal/journal_faults.h"
#include "ui/journal/journal_list_model.h"
#include "ui/journal/journal_menu.h"
#include "ui/journal/photo_strip.h"
#include "ui/journal/stats_window.h"
#include "ui/kit/announcer.h"
#include "ui/kit/date_field.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/row_table.h"
#include "ui/kit/window_keys.h"
#include "ui/kit/window_place.h"
#include "ui/kit/zoom_keys.h"
#include "ui/reading/paper_dialogs.h"
#include "ui/reading/reading_sheet.h"

namespace ovlanta {
namespace {

// Makes a push button in parent, named from a Latin-1 C string so that it can be found by its
// object name.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

// The window takes the menu's parent as its own when that parent is a widget; qobject_cast gives
// null otherwise. Qt::Window keeps it a top-level window either way.
JournalWindow::JournalWindow(JournalMenu* menu)
    : QWidget(menu->parent() ? qobject_cast<QWidget*>(menu->parent()) : nullptr, Qt::Window),
      menu_(menu) {
    setObjectName(QStringLiteral("journalWindow"));
    setWindowTitle(QStringLiteral("Дневник"));
    setAccessibleName(QStringLiteral("Дневник раскладов"));
    announcer_ = new Announcer(this);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QWidget(this);
    BuildFilters(bar);
    layout->addWidget(bar);

    auto* split = new QSplitter(this);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    model_ = new JournalListModel(this);
    list_ = new RowTable(left);
    list_->setObjectName(QStringLiteral("entries"));
    list_->setAccessibleName(QStringLiteral("Записи дневника, новые сверху"));
    list_->setModel(model_);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    list_->setColumnWidth(0, 125);
    list_->setColumnWidth(1, 140);
    list_->setColumnWidth(2, 180);
    list_->setColumnWidth(3, 160);
    list_->setColumnWidth(4, 90);
    list_->setColumnWidth(5, 120);
    list_->setWordWrap(false);
    list_->installEventFilter(this);
    // The label is a child of the list's viewport and sits in a layout on that viewport, so it is
    // centred over the empty rows rather than placed beside the list.
    nothingFound_ = new QLabel(QStringLiteral("Ничего не найдено"), list_->viewport());
    nothingFound_->setObjectName(QStringLiteral("nothingFound"));
    nothingFound_->setAlignment(Qt::AlignCenter);
    nothingFound_->hide();
    (new QVBoxLayout(list_->viewport()))->addWidget(nothingFound_);
    leftLayout->addWidget(list_);
    status_ = new QLabel(left);
    status_->setObjectName(QStringLiteral("journalStatus"));
    leftLayout->addWidget(status_);
    auto* buttons = new QHBoxLayout;
    // remove_ and restore_ are kept as members because ShowWritable greys them when the journal is
    // read-only.
    auto* remove = remove_ = MakeButton(left, "deleteEntry", QStringLiteral("&Удалить"));
    auto* print = MakeButton(left, "printEntry", QStringLiteral("Пе&чать…"));
    auto* exportEntry = MakeButton(left, "exportEntry", QStringLiteral("&Экспорт…"));
    auto* backup = MakeButton(left, "backupExport", QStringLiteral("&Резервная копия…"));
    auto* restore = restore_ =
        MakeButton(left, "backupImport", QStringLiteral("В&осстановить из копии…"));
    auto* stats = MakeButton(left, "statistics", QStringLiteral("Ст&атистика…"));
    for (QPushButton* b : {remove, print, exportEntry, backup, restore, stats})
        buttons->addWidget(b);
    leftLayout->addLayout(buttons);

    tabs_ = new QTabWidget(split);
    tabs_->setObjectName(QStringLiteral("journalTabs"));
    tabs_->setAccessibleName(QStringLiteral("Запись и карты"));
    // The view gets two callbacks. The first writes one edited field through Write. The second
    // reloads an entry by id from whatever store is held at that moment, and gives an empty
    // optional when there is no store or the load fails.
    entry_ = new JournalEntryView(
        [this](std::int64_t revision, EntryField field, const journal::Entry& edited) {
            return Write(revision, field, edited);
        },
        [this](std::int64_t id) -> std::optional<journal::Entry> {
            if (!store_) return std::nullopt;
            auto loaded = store_->Load(id);
            if (!loaded) return std::nullopt;
            return std::move(*loaded);
        },
        tabs_);
    // The photo strip reaches the store through a lambda rather than a copy of the pointer, so
    // after LeaveJournal resets store_ it gets null.
    entry_->Photos()->Attach([this] { return store_.get(); }, &menu_->Desktop());
    // The entry's fields and photos are taller than a small window: they
    // scroll rather than squeeze or fall off its foot.
    auto* entryScroll = new QScrollArea(tabs_);
    entryScroll->setObjectName(QStringLiteral("entryScroll"));
    entryScroll->setAccessibleName(QStringLiteral("Запись"));
    entryScroll->setWidgetResizable(true);
    entryScroll->setFrameShape(QFrame::NoFrame);
    entryScroll->setWidget(entry_);
    tabs_->addTab(entryScroll, QStringLiteral("Запись"));
    chart_ = new CardChart(tabs_);
    tabs_->addTab(chart_, QStringLiteral("Карты"));
    // Switching tabs runs the chart count that Refresh put off until the chart is visible.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { CountCardsIfShown(); });
    split->addWidget(left);
    split->addWidget(tabs_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    // A change in the selection opens the entry. A change of the current row clears the news that
    // Tell put on a row, so it is not read out again on the next row.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &JournalWindow::OpenSelected);
    connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { model_->SetNews(0, {}); });
    connect(entry_, &JournalEntryView::EntryKept, model_, &JournalListModel::UpdateRow);
    connect(menu, &JournalMenu::JournalChanged, this, &JournalWindow::JournalChanged);
    connect(remove, &QPushButton::clicked, this, &JournalWindow::DeleteSelected);
    connect(print, &QPushButton::clicked, this, &JournalWindow::PrintEntry);
    connect(exportEntry, &QPushButton::clicked, this, &JournalWindow::ExportEntry);
    connect(backup, &QPushButton::clicked, this, &JournalWindow::ExportBackup);
    connect(restore, &QPushButton::clicked, this, &JournalWindow::ImportBackup);
    // The statistics window is made on the first click and reused after that. Choosing a day in it
    // narrows this window's filters through ShowDay.
    connect(stats, &QPushButton::clicked, this, [this] {
        if (!stats_) {
            stats_ = new StatsWindow(menu_, this);
            connect(stats_, &StatsWindow::DayChosen, this, &JournalWindow::ShowDay);
            KeepWindowPlace(stats_, QStringLiteral("statistics"));
            stats_->Refresh();
        }
        stats_->show();
        stats_->raise();
        stats_->activateWindow();
    });

    // Each key is a window-wide action, so it works whichever control in this window has focus.
    auto shortcut = [this](const char* name, QList<QKeySequence> keys, auto handler) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    shortcut("undoDelete", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] { UndoDelete(); });
    // Delete acts only while the list has focus, so the key still deletes text in the entry's
    // fields.
    shortcut("deleteKey", {QKeySequence(Qt::Key_Delete)}, [this] {
        if (list_->hasFocus()) DeleteSelected();
    });
    const ZoomKeys zoom = AddZoomKeys(this, this, [this](int steps) { entry_->Zoom(steps); });
    zoom.larger->setObjectName(QStringLiteral("zoomIn"));
    zoom.smaller->setObjectName(QStringLiteral("zoomOut"));
    zoom.normal->setObjectName(QStringLiteral("zoomReset"));
    new WindowKeys(this, OnEscape::Close);
    resize(1000, 640);
}

// Flush comes before Purge, so a pending edit is written while its entry still exists.
JournalWindow::~JournalWindow() {
    // The main window closing takes this one along: what was deleted goes now.
    entry_->Flush();
    Purge();
}

// The chart reads every matching entry: done when it is looked at, not at
// each key of a search.
void JournalWindow::ShowDay(const QDate& day, int spreadType) {
    // One refresh for the four changes.
    for (QObject* filter : std::initializer_list<QObject*>{type_, dated_, from_, to_})
        filter->blockSignals(true);
    // findData gives -1 when the combo has no item for spreadType, and max turns that into index
    // 0, the first item.
    type_->setCurrentIndex(std::max(0, type_->findData(spreadType)));
    dated_->setChecked(true);
    from_->setDate(day);
    to_->setDate(day);
    for (QObject* filter : std::initializer_list<QObject*>{type_, dated_, from_, to_})
        filter->blockSignals(false);
    // dated_'s toggle signal was blocked, so the date fields are enabled here by hand.
    from_->setEnabled(true);
    to_->setEnabled(true);
    Refresh();
}

// The count reads every matching entry, so it runs only when the counts are stale and the chart
// tab is current. The flag is cleared first, and a failed count is reported and leaves the chart
// at all zeros.
void JournalWindow::CountCardsIfShown() {
    if (!chartStale_ || tabs_->currentWidget() != chart_) return;
    chartStale_ = false;
    std::array<int, journal::kJournalCards> counts{};
    if (store_) {
        auto counted = store_->CardCounts(chartFilter_);
        if (!counted) {
            ReportJournalFault(menu_->Desktop(), this, counted.failure());
        } else {
            counts = *counted;
        }
    }
    chart_->SetCounts(counts);
}

// The store is fetched without creating it: before the first save there is no journal, and the
// list stays empty.
void JournalWindow::Refresh() {
    if (!store_) store_ = menu_->Store(false);
    LoadSuggestions();
    const std::int64_t shown = entry_->Entry() ? entry_->Entry()->id : 0;
    journal::Store::Listing listing;
    const journal::Filter filter = CurrentFilter();
    if (store_) {
        // kFirstRows rows come now. shown is the id of the opened entry, or 0 when none is open,
        // and the listing reports that entry's row as rowOfFind.
        auto found = store_->List(filter, kFirstRows, shown);
        if (!found) {
            ReportJournalFault(menu_->Desktop(), this, found.failure());
        } else {
            listing = std::move(*found);
        }
    }
    chartFilter_ = filter;
    chartStale_ = true;
    CountCardsIfShown();
    // The loader for later pages captures the filter by value, so rows fetched while scrolling
    // stay on this refresh's filter even after the fields change.
    model_->SetEntries(std::move(listing.first), listing.total,
                       [this, filter](int offset, int count) {
                           std::vector<journal::Summary> rows;
                           if (!store_) return rows;
                           auto more = store_->Query(filter, count, offset);
                           if (!more) {
                               ReportJournalFault(menu_->Desktop(), this, more.failure());
                           } else {
                               rows = std::move(*more);
                           }
                           return rows;
                       });
    // A missing journal is not treated as a fault: the hint to save a reading is shown instead of
    // an error.
    const journal::Fault unopened = store_ ? journal::Fault::None : menu_->OpenFailure().kind;
    if (unopened != journal::Fault::None && unopened != journal::Fault::NoJournal) {
        status_->setText(FaultText(menu_->OpenFailure()));
    } else {
        status_->setText(!store_ ? QStringLiteral("Дневник пуст: сохраните расклад (Ctrl+S).")
                                 : QStringLiteral("Записей: %1").arg(listing.total));
    }
    // The reader's notes on the cards are searched too; they name cards, not entries.
    if (store_ && !filter.text.empty()) {
        auto cards = store_->FindCardNotes(filter.text);
        if (cards && !cards->empty())
            status_->setText(status_->text() + QStringLiteral(". Найдено в заметках о картах: ") +
                             CardNames(*cards));
    }
    ShowWritable();
    const bool filtered = Filtered();
    // The "Ничего не найдено" label shows only when a journal exists, a filter is set and nothing
    // matches. It is announced only when it goes from hidden to shown, so repeated refreshes don't
    // repeat it.
    const bool nothing = store_ && filtered && listing.total == 0;
    if (nothing && nothingFound_->isHidden()) Tell(nothingFound_->text());
    nothingFound_->setVisible(nothing);
    // The opened entry stays open while it is still in the list.
    if (listing.rowOfFind >= 0) {
        // The rows up to the opened entry are fetched before it is selected. If the model still
        // has fewer rows, selection falls through to the cases below.
        model_->FetchUpTo(listing.rowOfFind);
        if (listing.rowOfFind < model_->rowCount()) {
            list_->selectRow(static_cast<int>(listing.rowOfFind));
            return;
        }
    }
    // Opened afresh, the newest entry is the one shown.
    if (shown == 0 && model_->rowCount() > 0) {
        list_->selectRow(0);
        return;
    }
    entry_->Show(std::nullopt);
}

// Ctrl+A first loads every page, up to row Total()-1, and then passes the key on, so select-all
// covers rows that were not loaded yet.
bool JournalWindow::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+A takes the whole list, also the rows not loaded yet.
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll))
        model_->FetchUpTo(model_->Total() - 1);
    return QWidget::eventFilter(watched, event);
}

void JournalWindow::OpenSelected() {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    // Several selected rows, or none, leave the view empty; only a single row opens an entry.
    if (rows.size() != 1 || !store_) {
        entry_->Show(std::nullopt);
        return;
    }
    const std::int64_t id = rows.front().data(Qt::UserRole).toLongLong();
    // A selection change that keeps the same entry does not reload it.
    if (entry_->Entry() && entry_->Entry()->id == id) return;
    LoadSuggestions();
    auto loaded = store_->Load(id);
    if (!loaded) {
        ReportJournalFault(menu_->Desktop(), this, loaded.failure());
        entry_->Show(std::nullopt);
        return;
    }
    entry_->Show(std::move(*loaded));
}

// Sends one field to its store setter with the revision the view last saw, and returns the new
// revision on success. Evening, and any value the switch does not list, goes to the evening note.
journal::Result<std::int64_t> JournalWindow::Write(std::int64_t revision, EntryField field,
                                                   const journal::Entry& e) {
    if (!store_) return journal::Failure{journal::Fault::NoJournal, {}, {}};
    journal::Result<std::int64_t> kept = [&]() -> journal::Result<std::int64_t> {
        switch (field) {
            case EntryField::Question:
                return store_->SetQuestion(e.id, revision, e.question);
            case EntryField::Notes:
                return store_->SetNotes(e.id, revision, e.notes);
            case EntryField::Querent:
                return store_->SetQuerent(e.id, revision, e.querent);
            case EntryField::Tags:
                return store_->SetTags(e.id, revision, e.tags);
            case EntryField::Outcome:
                return store_->SetOutcome(e.id, revision, e.outcome, e.outcomeNote);
            case EntryField::Evening:
                break;
        }
        return store_->SetEveningNote(e.id, revision, e.eveningNote);
    }();
    // A name or tag used for the first time is offered from now on.
    if (kept && (field == EntryField::Querent || field == EntryField::Tags))
        suggestionsStale_ = true;
    // A stale write is the view's to show; it knows what was typed.
    if (!kept && kept.failure().kind != journal::Fault::Stale)
        ReportJournalFault(menu_->Desktop(), this, kept.failure());
    // The next JournalChanged then skips its refresh once, because the view and list already show
    // this write.
    if (kept) shownOwnChange_ = true;  // the view holds the text, the list its question
    return kept;
}

void JournalWindow::JournalChanged() {
    // std::exchange reads the flag and clears it in one step, so only one notice is skipped.
    if (std::exchange(shownOwnChange_, false)) return;
    suggestionsStale_ = true;
    Refresh();
    entry_->Reload();
}

// True when the flush left nothing unwritten in the view.
bool JournalWindow::FlushEdits() {
    entry_->Flush();
    return !entry_->Unsaved();
}

void JournalWindow::ShowWritable() {
    // Without a store the window counts as writable, since the first save makes the journal. The
    // reason for read-only is added after the status text.
    const bool writable = !store_ || !store_->ReadOnly();
    remove_->setEnabled(writable);
    restore_->setEnabled(writable);
    entry_->SetWritable(writable);
    if (writable) return;
    status_->setText(
        status_->text() + QStringLiteral(". ") +
        (store_->WhyReadOnly() == journal::Fault::TooNew
             ? QStringLiteral("Дневник только для чтения: он записан более новой версией "
                              "программы.")
             : QStringLiteral("Дневник только для чтения: нет права записи в файл или папку, "
                              "или диск только для чтения.")));
}

void JournalWindow::DeleteSelected() {
    if (!store_ || store_->ReadOnly()) return;
    std::vector<std::int64_t> ids;
    // first ends as the lowest selected row. For example, with rows 3 and 5 deleted and three rows
    // left, row min(3, 2) = 2 is selected.
    int first = model_->rowCount();
    for (const QModelIndex& row : list_->selectionModel()->selectedRows()) {
        ids.push_back(row.data(Qt::UserRole).toLongLong());
        first = std::min(first, row.row());
    }
    if (ids.empty()) return;
    // Pending edits are written before the entries are marked deleted.
    entry_->Flush();
    const std::size_t count = ids.size();
    // The store keeps them out of every list until the window closes.
    store_->MarkDeleted(std::move(ids));
    Refresh();
    // Set after Refresh, so the JournalChanged that follows the deletion does not refresh a second
    // time.
    shownOwnChange_ = true;
    // The keyboard goes on from the row that took the deleted one's place.
    if (!list_->selectionModel()->hasSelection() && model_->rowCount() > 0)
        list_->selectRow(std::min(first, model_->rowCount() - 1));
    Tell(count == 1 ? QStringLiteral("Запись удалена. Ctrl+Z — вернуть")
                    : QStringLiteral("Удалено записей: %1. Ctrl+Z — вернуть").arg(count));
}

void JournalWindow::UndoDelete() {
    if (!store_) return;
    const std::size_t before = store_->MarkedDeleted().size();
    if (!store_->UndoDelete()) return;
    // The difference of the marked sets is how many came back. For example, 5 marked before and 3
    // after gives 2.
    const std::size_t back = before - store_->MarkedDeleted().size();
    Refresh();
    shownOwnChange_ = true;
    Tell(back == 1 ? QStringLiteral("Запись возвращена")
                   : QStringLiteral("Возвращено записей: %1").arg(back));
}

void JournalWindow::Tell(const QString& news) {
    // The news is added to the status line and also spoken.
    status_->setText(status_->text() + QStringLiteral(". ") + news);
    // On the control the keyboard is on (the list, or the button clicked).
    QWidget* focus = focusWidget();
    const QModelIndex current = list_->currentIndex();
    if (focus != list_ || !current.isValid()) {
        announcer_->Announce(focus ? focus : list_, news);
        return;
    }
    // In the list a screen reader is on the current row, not on the list:
    // the news goes on that row.
    model_->SetNews(current.data(Qt::UserRole).toLongLong(), news);
    list_->TellDescriptionChanged(current.row());
}

// Entries only marked deleted are removed from the store for good here; a failure is reported in a
// box.
void JournalWindow::Purge() {
    if (!store_) return;
    const journal::Status removed = store_->PurgeDeleted();
    if (!removed) ReportJournalFault(menu_->Desktop(), this, removed.failure());
}

// Flush and Purge need the store, so it is reset last. The next Refresh then asks the menu for a
// store again.
void JournalWindow::LeaveJournal() {
    entry_->Flush();
    Purge();
    entry_->Show(std::nullopt);
    store_.reset();
}

// The backup is stopped before pending edits are written and deleted entries purged.
void JournalWindow::closeEvent(QCloseEvent* event) {
    StopBackup();
    entry_->Flush();
    Purge();
    QWidget::closeEvent(event);
}

void JournalWindow::PrintEntry() {
    if (!entry_->Entry()) return;
    // Pending edits are written before the entry is turned into a sheet for printing.
    entry_->Flush();
    const auto doc = ReadingDocument(SheetOf(*entry_->Entry()));
    PrintWithPreview(menu_->Desktop(), *doc, this);
}

void JournalWindow::ExportEntry() {
    // The selected entries, newest first as listed; Ctrl+A takes the whole journal.
    entry_->Flush();
    // A single entry that fails to load stops the whole export, after the fault is reported.
    if (!store_) return;
    std::vector<ReadingSheet> sheets;
    for (const QModelIndex& row : list_->selectionModel()->selectedRows(0)) {
        auto loaded = store_->Load(row.data(Qt::UserRole).toLongLong());
        if (!loaded) {
            ReportJournalFault(menu_->Desktop(), this, loaded.failure());
            return;
        }
        sheets.push_back(SheetOf(*loaded));
    }
    if (sheets.empty()) return;
    // The selection comes back in the order it was made, so the sheets are sorted by time, newest
    // first.
    std::sort(sheets.begin(), sheets.end(),
              [](const ReadingSheet& a, const ReadingSheet& b) { return a.when > b.when; });
    const auto doc = ReadingsDocument(sheets);
    // One sheet names the file after its time in yyyy-MM-dd HH-mm form; several use the journal's
    // name.
    const QString name =
        sheets.size() == 1
            ? QStringLiteral("Расклад %1")
                  .arg(sheets.front().when.toString(QStringLiteral("yyyy-MM-dd HH-mm")))
            : QStringLiteral("Дневник");
    ExportWithDialog(menu_->Desktop(), *doc, name, this);
}

}  // namespace ovlanta
