// The journal window's commands on the chosen entries: delete and its undo, print, export.
#include <QItemSelectionModel>
#include <QLabel>
#include <QTextDocument>
#include <algorithm>

#include "ui/journal/journal_entry_view.h"
#include "ui/journal/journal_faults.h"
#include "ui/journal/journal_list_model.h"
#include "ui/journal/journal_menu.h"
#include "ui/journal/journal_window.h"
#include "ui/kit/announcer.h"
#include "ui/kit/row_table.h"
#include "ui/reading/paper_dialogs.h"
#include "ui/reading/reading_sheet.h"

namespace ovlanta {

void JournalWindow::DeleteSelected() {
    if (!store_ || store_->ReadOnly()) return;
    std::vector<std::int64_t> ids;
    int first = model_->rowCount();
    for (const QModelIndex& row : list_->selectionModel()->selectedRows()) {
        ids.push_back(row.data(Qt::UserRole).toLongLong());
        first = std::min(first, row.row());
    }
    if (ids.empty()) return;
    entry_->Flush();
    const std::size_t count = ids.size();
    // The store keeps them out of every list until the window closes.
    store_->MarkDeleted(std::move(ids));
    Refresh();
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
    const std::size_t back = before - store_->MarkedDeleted().size();
    Refresh();
    shownOwnChange_ = true;
    Tell(back == 1 ? QStringLiteral("Запись возвращена")
                   : QStringLiteral("Возвращено записей: %1").arg(back));
}

void JournalWindow::Tell(const QString& news) {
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

void JournalWindow::Purge() {
    if (!store_) return;
    const journal::Status removed = store_->PurgeDeleted();
    if (!removed) ReportJournalFault(menu_->Desktop(), this, removed.failure());
}

void JournalWindow::PrintEntry() {
    if (!entry_->Entry()) return;
    entry_->Flush();
    const auto doc = ReadingDocument(SheetOf(*entry_->Entry()));
    PrintWithPreview(menu_->Desktop(), *doc, this);
}

void JournalWindow::ExportEntry() {
    // The selected entries, newest first as listed; Ctrl+A takes the whole journal.
    entry_->Flush();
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
    std::sort(sheets.begin(), sheets.end(),
              [](const ReadingSheet& a, const ReadingSheet& b) { return a.when > b.when; });
    const auto doc = ReadingsDocument(sheets);
    const QString name =
        sheets.size() == 1
            ? QStringLiteral("Расклад %1")
                  .arg(sheets.front().when.toString(QStringLiteral("yyyy-MM-dd HH-mm")))
            : QStringLiteral("Дневник");
    ExportWithDialog(menu_->Desktop(), *doc, name, this);
}

}  // namespace ovlanta
