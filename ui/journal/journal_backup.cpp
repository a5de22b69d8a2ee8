// The journal window's backup: the whole journal to one JSON file and back.
// The work runs on a thread of its own with its own connection to the
// journal, so the window keeps drawing; a progress dialog shows how far it has
// come and can cancel it, which leaves the journal (or the old copy) as it was.
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <functional>
#include <new>
#include <thread>

#include "ui/journal/journal_faults.h"
#include "ui/journal/journal_menu.h"
#include "ui/journal/journal_window.h"
#include "ui/kit/app_info.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/message_box.h"
#include "ui/kit/window_keys.h"
#include "ui/kit/window_place.h"
#include "ui/reading/paper_dialogs.h"

namespace ovlanta {
namespace {

QString AskFile(QWidget* parent, bool save) {
    QFileDialog dialog(parent, save ? QStringLiteral("Резервная копия дневника")
                                    : QStringLiteral("Восстановить дневник из копии"));
    dialog.setObjectName(QStringLiteral("backupDialog"));
    KeepWindowPlace(&dialog, dialog.objectName());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("Резервная копия (*.json)"), QStringLiteral("Все файлы (*)")});
    dialog.setDefaultSuffix(QStringLiteral("json"));
    dialog.setDirectory(QDir::home());
    if (save) dialog.selectFile(QStringLiteral("ovlanta-journal.json"));
    new WindowKeys(&dialog, OnEscape::Close);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// 12345 -> "12 345", as Russian text groups digits.
QString Grouped(std::int64_t n) {
    QString digits = QString::number(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > (n < 0 ? 1 : 0); at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return digits;
}

void Inform(DesktopServices& desktop, QWidget* parent, const QString& text, const QString& name) {
    MessageBoxRequest box;
    box.title = kAppTitle;
    box.text = text;
    box.icon = QMessageBox::Information;
    box.parent = parent;
    box.objectName = name;
    desktop.ShowMessage(box);
}

}  // namespace

// One export or import under way: the thread doing it, the figures it
// reports, and the dialog showing them. Destroyed, it cancels the work and
// waits for the thread, so nothing outlives the window.
class BackupRun : public QObject {
  public:
    struct Outcome {
        journal::Failure failure;
        std::int64_t added = 0;
    };
    using Work = std::function<Outcome(const journal::BackupControl&)>;

    BackupRun(QWidget* window, const QString& verb, Work work, std::function<void(Outcome)> done)
        : QObject(window), verb_(verb), done_(std::move(done)) {
        setObjectName(QStringLiteral("backupRun"));
        auto* dialog = new QProgressDialog(window);
        dialog_ = dialog;
        dialog_->setObjectName(QStringLiteral("backupProgress"));
        dialog_->setWindowTitle(kAppTitle);
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->setCancelButtonText(QStringLiteral("Отмена"));
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        dialog_->setRange(0, 0);
        dialog_->setLabelText(verb_ + QStringLiteral("…"));
        connect(dialog, &QProgressDialog::canceled, this, [this] { cancel_ = true; });
        dialog_->show();

        control_.progress = [this](std::int64_t done, std::int64_t total) {
            done_count_.store(done, std::memory_order_relaxed);
            total_count_.store(total, std::memory_order_relaxed);
        };
        control_.cancel = &cancel_;
        thread_ = std::thread([this, work = std::move(work)] {
            try {
                outcome_ = work(control_);
            } catch (const std::bad_alloc&) {
                outcome_.failure = {journal::Fault::Io, {}, "out of memory"};
            }
            finished_.store(true, std::memory_order_release);
        });
        // The window's thread only looks at the figures now and then.
        connect(&poll_, &QTimer::timeout, this, &BackupRun::Poll);
        poll_.start(40);
    }

    ~BackupRun() override {
        cancel_ = true;
        if (thread_.joinable()) thread_.join();
        delete dialog_.data();
    }

  private:
    void Poll() {
        if (finished_.load(std::memory_order_acquire)) {
            poll_.stop();
            thread_.join();
            delete dialog_.data();
            // done_ may show a box with its own event loop; this object goes
            // once it returns.
            auto done = std::move(done_);
            const Outcome outcome = outcome_;
            deleteLater();
            done(outcome);
            return;
        }
        if (!dialog_) return;
        const std::int64_t done = done_count_.load(std::memory_order_relaxed);
        const std::int64_t total = std::max(done, total_count_.load(std::memory_order_relaxed));
        if (total == 0) return;
        dialog_->setLabelText(
            QStringLiteral("%1: %2 из %3").arg(verb_, Grouped(done), Grouped(total)));
        // The bar in thousandths: its range is an int, the journal's count need not be.
        dialog_->setRange(0, 1000);
        dialog_->setValue(static_cast<int>(done * 1000 / total));
    }

    QString verb_;
    std::function<void(Outcome)> done_;
    QPointer<QProgressDialog> dialog_;
    QTimer poll_;
    journal::BackupControl control_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::int64_t> done_count_{0};
    std::atomic<std::int64_t> total_count_{0};
    Outcome outcome_;
    std::thread thread_;
};

namespace {

// The worker opens a connection of its own: a Store is used from one thread
// at a time, and the window's stays with the window.
template <typename Work>
BackupRun::Outcome OnOwnConnection(const std::string& journalPath, Work work) {
    BackupRun::Outcome outcome;
    journal::Result<journal::Store> store = journal::Store::Open(journalPath, false);
    if (!store)
        outcome.failure = store.failure();
    else
        work(*store, outcome);
    return outcome;
}

}  // namespace

void JournalWindow::StopBackup() {
    delete backup_;
    backup_ = nullptr;
}

void JournalWindow::ExportBackup() {
    if (backup_) return;
    if (!store_) store_ = menu_->Store(false);
    if (!store_) {
        ReportFileFault(
            menu_->Desktop(), this,
            QStringLiteral("Дневник «%1» пуст: копировать нечего.").arg(menu_->JournalFile()));
        return;
    }
    const QString path = AskFile(this, true);
    if (path.isEmpty()) return;
    const std::string journalPath = store_->Path();
    const std::string file = path.toStdString();
    backup_ = new BackupRun(
        this, QStringLiteral("Экспорт"),
        [journalPath, file](const journal::BackupControl& control) {
            return OnOwnConnection(
                journalPath, [&](journal::Store& store, BackupRun::Outcome& out) {
                    const journal::Status written = store.ExportBackup(file, control);
                    if (!written) out.failure = written.failure();
                });
        },
        [this](BackupRun::Outcome outcome) {
            backup_ = nullptr;
            if (outcome.failure.kind == journal::Fault::Cancelled)
                Inform(menu_->Desktop(), this,
                       QStringLiteral("Экспорт отменён: копия не записана."),
                       QStringLiteral("backupCancelled"));
            else if (outcome.failure.kind != journal::Fault::None)
                ReportJournalFault(menu_->Desktop(), this, outcome.failure);
        });
}

void JournalWindow::ImportBackup() {
    if (backup_) return;
    const QString path = AskFile(this, false);
    if (path.isEmpty()) return;
    // A journal restored on a new machine starts here: the file is made now.
    if (!store_) store_ = menu_->Store(true);
    if (!store_) return;
    const std::string journalPath = store_->Path();
    const std::string file = path.toStdString();
    backup_ = new BackupRun(
        this, QStringLiteral("Импорт"),
        [journalPath, file](const journal::BackupControl& control) {
            return OnOwnConnection(
                journalPath, [&](journal::Store& store, BackupRun::Outcome& out) {
                    const journal::Result<std::int64_t> added = store.ImportBackup(file, control);
                    if (added)
                        out.added = *added;
                    else
                        out.failure = added.failure();
                });
        },
        [this, path](BackupRun::Outcome outcome) {
            backup_ = nullptr;
            // Told on the window too, where the focus comes back after the box.
            if (outcome.failure.kind == journal::Fault::Cancelled) {
                const QString news = QStringLiteral("Импорт отменён: дневник не изменён.");
                Tell(news);
                Inform(menu_->Desktop(), this, news, QStringLiteral("backupCancelled"));
                return;
            }
            if (outcome.failure.kind != journal::Fault::None) {
                Tell(FaultText(outcome.failure));
                ReportJournalFault(menu_->Desktop(), this, outcome.failure);
                return;
            }
            Refresh();
            Tell(QStringLiteral("Из копии добавлено записей: %1").arg(outcome.added));
            Inform(
                menu_->Desktop(), this,
                QStringLiteral("Из копии «%1» добавлено записей: %2.").arg(path).arg(outcome.added),
                QStringLiteral("backupImported"));
        });
}

}  // namespace ovlanta
