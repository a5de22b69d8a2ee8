// The journal window's list under its filters and the entry opened from it.
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <array>
#include <utility>

#include "ui/journal/card_chart.h"
#include "ui/journal/journal_entry_view.h"
#include "ui/journal/journal_faults.h"
#include "ui/journal/journal_list_model.h"
#include "ui/journal/journal_menu.h"
#include "ui/journal/journal_window.h"
#include "ui/kit/row_table.h"

namespace ovlanta {

// Rebuilds the list from the store under the current filter and keeps the opened entry selected
// while it still matches. The store is opened without creating a file, so an absent journal only
// shows the empty-journal status. List returns the first kFirstRows rows, the full count and
// rowOfFind, the row of the entry whose id is shown; a failure is reported and leaves the listing
// empty.
void JournalWindow::Refresh() {
    if (!store_) store_ = menu_->Store(false);
    LoadSuggestions();
    const std::int64_t shown = entry_->Entry() ? entry_->Entry()->id : 0;
    journal::Store::Listing listing;
    const journal::Filter filter = CurrentFilter();
    if (store_) {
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
    // The callback captures a copy of the filter, so rows fetched later on scroll come from the
    // same search even after the filter fields change. A failed query returns no rows, which the
    // model takes as the end of the list.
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
    // A missing journal file is not treated as a fault here; any other open failure replaces the
    // count in the status line.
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
    const bool nothing = store_ && filtered && listing.total == 0;
    // The nothing-found notice is spoken only when it becomes visible, not again on each refresh
    // that keeps it shown.
    if (nothing && nothingFound_->isHidden()) Tell(nothingFound_->text());
    nothingFound_->setVisible(nothing);
    // The opened entry stays open while it is still in the list.
    if (listing.rowOfFind >= 0) {
        // The opened entry may lie past the loaded rows, so rows are loaded up to it first. If the
        // list ends before reaching it, selection falls through to the cases below.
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
    // An entry that was open but no longer matches the filter is closed.
    entry_->Show(std::nullopt);
}

// The chart reads every matching entry: done when it is looked at, not at
// each key of a search.
void JournalWindow::CountCardsIfShown() {
    // Counts at most once per Refresh, and only while the chart tab is current; a stale chart is
    // counted the next time this runs with its tab shown. A failed count shows all zeros.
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

bool JournalWindow::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+A takes the whole list, also the rows not loaded yet.
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll))
        model_->FetchUpTo(model_->Total() - 1);
    // After loading, the key goes on to the base filter, so the list's own Select All can take
    // every row. With an empty list, Total() - 1 is -1 and nothing is fetched.
    return QWidget::eventFilter(watched, event);
}

// Shows an entry only when exactly one row is selected and a store is open; no selection or
// several rows close the view. Selecting the row already shown does not reload it.
void JournalWindow::OpenSelected() {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    if (rows.size() != 1 || !store_) {
        entry_->Show(std::nullopt);
        return;
    }
    const std::int64_t id = rows.front().data(Qt::UserRole).toLongLong();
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

// Writes one field of e at the given revision through the store's setter for that field. Evening,
// and any value not listed, falls through to the evening note.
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
    if (kept) shownOwnChange_ = true;  // the view holds the text, the list its question
    return kept;
}

void JournalWindow::JournalChanged() {
    // The first change notice after a write of this window's own is skipped and the flag is
    // cleared, so the list and the view are not reloaded over the edit. Any other change reloads
    // the suggestions, the list and the opened entry.
    if (std::exchange(shownOwnChange_, false)) return;
    suggestionsStale_ = true;
    Refresh();
    entry_->Reload();
}

void JournalWindow::ShowWritable() {
    // With no store yet the controls stay enabled, since a save creates the journal. Only an open
    // read-only store disables them and adds its reason to the status line.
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

}  // namespace ovlanta
