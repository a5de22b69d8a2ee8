// The journal window's backup: the whole journal to one JSON file and back.
#include <QDir>
#include <QFileDialog>

#include "ui/Main.h"
#include "ui/app_info.h"
#include "ui/journal_faults.h"
#include "ui/journal_menu.h"
#include "ui/journal_window.h"
#include "ui/message_box.h"
#include "ui/paper_dialogs.h"

namespace ovlanta {
namespace {

// Returns the chosen path, or an empty string when the dialog is cancelled or gives no file;
// callers take empty to mean "do nothing". Saving accepts any name and adds the json suffix when
// none is typed; opening takes only an existing file.
QString AskFile(QWidget* parent, bool save) {
    QFileDialog dialog(parent, save ? QStringLiteral("Резервная копия дневника")
                                    : QStringLiteral("Восстановить дневник из копии"));
    dialog.setObjectName(QStringLiteral("backupDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("Резервная копия (*.json)"), QStringLiteral("Все файлы (*)")});
    dialog.setDefaultSuffix(QStringLiteral("json"));
    dialog.setDirectory(QDir::home());
    if (save) dialog.selectFile(QStringLiteral("ovlanta-journal.json"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

void JournalWindow::ExportBackup() {
    // The journal is opened without being created, so exporting never makes an empty journal file.
    if (!store_) store_ = menu_->Store(false);
    // A null store, whether there is no file or it failed to open, ends with the "nothing to copy"
    // message.
    if (!store_) {
        ReportFileFault(this,
                        QStringLiteral("Дневник «%1» пуст: копировать нечего.").arg(JournalPath()));
        return;
    }
    const QString path = AskFile(this, true);
    if (path.isEmpty()) return;
    // An export failure is reported here; on success nothing is shown.
    const journal::Status written = store_->ExportBackup(path.toStdString());
    if (!written) ReportJournalFault(this, written.failure());
}

void JournalWindow::ImportBackup() {
    // The file is asked for before the journal is opened, so cancelling leaves no new journal file
    // behind.
    const QString path = AskFile(this, false);
    if (path.isEmpty()) return;
    // A journal restored on a new machine starts here: the file is made now.
    if (!store_) store_ = menu_->Store(true);
    // Store has already reported why it failed.
    if (!store_) return;
    const journal::Result<int> added = store_->ImportBackup(path.toStdString());
    if (!added) {
        ReportJournalFault(this, added.failure());
        return;
    }
    MessageBoxRequest box;
    box.title = kAppTitle;
    box.text = QStringLiteral("Из копии «%1» добавлено записей: %2.").arg(path).arg(*added);
    box.icon = QMessageBox::Information;
    box.parent = this;
    box.objectName = QStringLiteral("backupImported");
    ShowBoxFor(box.parent, box);
    // The list is read again so the added entries appear.
    Refresh();
}

}  // namespace ovlanta
