/*
 * Shows the photos of one journal entry as a sideways strip of thumbnails, with buttons to add and
 * remove them and a viewer opened by a click or Enter. The store comes through a function given to
 * Attach and is asked for again at each use, while Show picks the entry. Both reload from the
 * store; Fill rebuilds the list, and UpdateButtons greys whatever the entry, writability or a
 * running add forbid. An add reads, checks and stores the file on a thread with a journal
 * connection of its own, one add at a time. Its finish handler reloads the strip, reports the
 * outcome and emits Finished.
 */
#include "ui/journal/photo_strip.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/journal/journal_faults.h"
#include "ui/journal/photo_image.h"
#include "ui/journal/photo_viewer.h"
#include "ui/kit/app_info.h"
#include "ui/kit/desktop_services.h"

namespace ovlanta {
namespace {

// The index is zero-based and shown from 1: index 0 of 3 reads "Фото 1 из 3, W × H точек". The
// same text serves as accessible name, tooltip and viewer title.
QString PhotoName(int index, int count, const journal::Photo& photo) {
    return QStringLiteral("Фото %1 из %2, %3 × %4 точек")
        .arg(index + 1)
        .arg(count)
        .arg(photo.width)
        .arg(photo.height);
}

// What the thread adding a photo hands back.
struct AddOutcome {
    // Shared by the thread and the finish handler, which reads it only after the thread has ended.
    // refused is set when the file is rejected, and failure when opening the journal or adding
    // fails; both empty means the photo was added.
    QString refused;  // the file was refused: why, naming it
    journal::Failure failure;
};

}  // namespace

PhotoStrip::PhotoStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("entryPhotos"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("photoList"));
    list_->setAccessibleName(QStringLiteral("Фото расклада"));
    list_->setViewMode(QListView::IconMode);
    list_->setFlow(QListView::LeftToRight);
    list_->setWrapping(false);
    list_->setMovement(QListView::Static);
    // Icons are half the thumbnail side: 80×80.
    list_->setIconSize(QSize(kPhotoThumbnailSide, kPhotoThumbnailSide) / 2);
    // Wrapping is off, so the height fits one row of icons plus the frame, a horizontal scroll bar
    // and 8 pixels.
    list_->setFixedHeight(kPhotoThumbnailSide / 2 + 2 * list_->frameWidth() +
                          list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    // Catches Enter and Delete in the list; see eventFilter.
    list_->installEventFilter(this);
    // Stays hidden until Fill finds photos.
    list_->hide();
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("photoStatus"));
    status_->hide();
    add_ = new QPushButton(QStringLiteral("Добавить фото…"), this);
    add_->setObjectName(QStringLiteral("addPhoto"));
    add_->setAccessibleName(QStringLiteral("Добавить фото"));
    remove_ = new QPushButton(QStringLiteral("Удалить фото"), this);
    remove_->setObjectName(QStringLiteral("removePhoto"));
    remove_->setAccessibleName(QStringLiteral("Удалить фото"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    buttons->addWidget(status_, 1);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    connect(add_, &QPushButton::clicked, this, &PhotoStrip::AskFile);
    connect(remove_, &QPushButton::clicked, this, &PhotoStrip::RemoveCurrent);
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { OpenPhoto(list_->row(item)); });
    connect(list_, &QListWidget::currentRowChanged, this, &PhotoStrip::UpdateButtons);
    UpdateButtons();
}

PhotoStrip::~PhotoStrip() {
    // The thread writes on its own connection; it is told to stop and
    // waited for, so nothing outlives the window.
    if (cancel_) *cancel_ = true;
    // adding_ is null when no add runs. wait blocks until the thread, told to cancel just above,
    // has ended.
    if (adding_) adding_->wait();
}

// Storing the function instead of a pointer lets each use ask for the current store; a null answer
// makes every store action return early.
void PhotoStrip::Attach(std::function<journal::Store*()> store, DesktopServices* desktop) {
    store_ = std::move(store);
    desktop_ = desktop;
    Reload();
}

void PhotoStrip::Show(std::int64_t entryId) {
    // The same entry keeps the strip as it is; Refresh picks up changes to that entry.
    if (entryId == entryId_) return;
    entryId_ = entryId;
    Reload();
}

void PhotoStrip::SetWritable(bool writable) {
    writable_ = writable;
    UpdateButtons();
}

int PhotoStrip::Count() const {
    return static_cast<int>(photos_.size());
}

// Unlike Reload, a failed read leaves the strip as it was. The list is rebuilt only when the photo
// ids differ, so an unchanged strip keeps its selection.
void PhotoStrip::Refresh() {
    journal::Store* store = store_ ? store_() : nullptr;
    if (entryId_ == 0 || !store) return;
    journal::Result<std::vector<journal::Photo>> photos = store->Photos(entryId_);
    if (!photos) return;
    const auto same = [](const journal::Photo& a, const journal::Photo& b) { return a.id == b.id; };
    // The four-iterator std::equal also compares lengths, so a photo added or removed counts as a
    // change.
    if (!std::equal(photos->begin(), photos->end(), photos_.begin(), photos_.end(), same))
        Fill(std::move(*photos));
}

void PhotoStrip::Reload() {
    std::vector<journal::Photo> photos;
    journal::Store* store = store_ ? store_() : nullptr;
    if (entryId_ != 0 && store) {
        journal::Result<std::vector<journal::Photo>> read = store->Photos(entryId_);
        if (read) photos = std::move(*read);
    }
    Fill(std::move(photos));
}

void PhotoStrip::Fill(std::vector<journal::Photo> photos) {
    // The old row is clamped afterwards: row 3 with 2 photos now selects row 1, and no selection
    // (-1) becomes row 0.
    const int row = list_->currentRow();
    list_->clear();
    photos_ = std::move(photos);
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const journal::Photo& photo = photos_[static_cast<std::size_t>(i)];
        // The small picture is decoded like any photo: the journal may hold
        // anything a backup brought.
        const DecodedPhoto small =
            DecodePhoto(QByteArray::fromRawData(photo.thumbnail.data(),
                                                static_cast<qsizetype>(photo.thumbnail.size())),
                        list_->iconSize());
        auto* item = new QListWidgetItem(list_);
        // A thumbnail that does not decode leaves its item without an icon, but the item is still
        // named.
        if (!small.image.isNull()) item->setIcon(QIcon(QPixmap::fromImage(small.image)));
        const QString name = PhotoName(i, count, photo);
        item->setData(Qt::AccessibleTextRole, name);
        item->setToolTip(name);
    }
    list_->setVisible(count > 0);
    if (count > 0) list_->setCurrentRow(std::clamp(row, 0, count - 1));
    UpdateButtons();
}

void PhotoStrip::UpdateButtons() {
    // Nothing can be added or removed with no entry, with a journal that cannot be written, or
    // while an add thread runs; adding also stops at kMaxPhotos.
    const bool entry = entryId_ != 0 && writable_ && !adding_;
    add_->setEnabled(entry && Count() < journal::kMaxPhotos);
    remove_->setEnabled(entry && list_->currentRow() >= 0 && Count() > 0);
}

void PhotoStrip::AskFile() {
    QFileDialog dialog(window(), QStringLiteral("Добавить фото расклада"));
    dialog.setObjectName(QStringLiteral("photoFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Фото (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)"),
                           QStringLiteral("Все файлы (*)")});
    dialog.setDirectory(QDir::home());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    AddFile(dialog.selectedFiles().constFirst());
}

void PhotoStrip::AddFile(const QString& path) {
    journal::Store* store = store_ ? store_() : nullptr;
    // A second add while one runs is silently ignored.
    if (adding_ || entryId_ == 0 || !store) return;
    // At the limit the file is refused before any thread starts, and Finished is still emitted, as
    // after every other outcome.
    if (Count() >= journal::kMaxPhotos) {
        Refuse(QStringLiteral("Фото «%1» не добавлено: у записи уже %2 фото.")
                   .arg(path)
                   .arg(journal::kMaxPhotos));
        emit Finished();
        return;
    }
    // The path and entry id are copied now, so the thread never touches the widget or this
    // window's store, and the strip may move to another entry meanwhile.
    const std::string journalPath = store->Path();
    const std::int64_t entryId = entryId_;
    auto outcome = std::make_shared<AddOutcome>();
    // Kept in cancel_ for the destructor and captured by both the thread and the progress dialog.
    auto cancel = cancel_ = std::make_shared<std::atomic<bool>>(false);
    adding_ = QThread::create([=] {
        const PhotoFile file = ReadPhotoFile(path);
        if (!file.error.isEmpty()) {
            outcome->refused = file.error;
            return;
        }
        // Checked after reading the file and before opening a connection; control passes the same
        // flag into AddPhoto.
        if (*cancel) return;
        // A connection of the thread's own: a Store is used from one thread at a time.
        journal::Result<journal::Store> own = journal::Store::Open(journalPath, false);
        if (!own) {
            outcome->failure = own.failure();
            return;
        }
        journal::BackupControl control;
        control.cancel = cancel.get();
        const journal::NewPhoto photo{
            std::string_view(file.bytes.constData(), static_cast<std::size_t>(file.bytes.size())),
            file.size.width(), file.size.height(),
            std::string_view(file.thumbnail.constData(),
                             static_cast<std::size_t>(file.thumbnail.size()))};
        journal::Result<journal::Photo> added = own->AddPhoto(entryId, photo, control);
        // On success outcome stays empty.
        if (!added) outcome->failure = added.failure();
    });
    adding_->setObjectName(QStringLiteral("photoAdding"));
    status_->setText(QStringLiteral("Добавляется фото…"));
    status_->show();
    // Shown only when the file takes a while; «Отмена» stops it, and nothing is added.
    progress_ = new QProgressDialog(QStringLiteral("Добавляется фото «%1»…").arg(path),
                                    QStringLiteral("Отмена"), 0, 0, window());
    progress_->setObjectName(QStringLiteral("photoProgress"));
    progress_->setWindowTitle(kAppTitle);
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(700);
    connect(progress_, &QProgressDialog::canceled, this, [cancel] { *cancel = true; });
    // adding_ is cleared before Reload, so the UpdateButtons call inside Fill enables the buttons
    // again. deleteLater is used because the thread object is the one emitting this signal.
    // progress_ is a QPointer, so deleting a dialog already gone deletes null.
    connect(adding_, &QThread::finished, this, [this, outcome, path] {
        adding_->deleteLater();
        adding_ = nullptr;
        cancel_.reset();
        delete progress_.data();
        status_->hide();
        // Reloads before reporting, so the strip shows what the journal holds even after a failure
        // or a cancel.
        Reload();
        if (!outcome->refused.isEmpty()) {
            Refuse(outcome->refused);
        } else if (outcome->failure.kind == journal::Fault::Cancelled) {
            status_->setText(QStringLiteral("Добавление фото отменено."));
            status_->show();
        } else if (outcome->failure.kind != journal::Fault::None && desktop_) {
            ReportJournalFault(*desktop_, window(), outcome->failure);
        } else {
            // On success the last photo in the strip is selected.
            list_->setCurrentRow(Count() - 1);
        }
        emit Finished();
    });
    // Comes after adding_ is set, so both buttons grey while the add runs.
    UpdateButtons();
    adding_->start();
}

void PhotoStrip::Refuse(const QString& text) {
    status_->setText(text);
    status_->setAccessibleName(text);
    status_->show();
    // Without desktop services the status label alone tells the reason.
    if (!desktop_) return;
    MessageBoxRequest box;
    box.title = kAppTitle;
    box.text = text;
    box.icon = QMessageBox::Warning;
    box.parent = window();
    box.objectName = QStringLiteral("photoRefused");
    desktop_->ShowMessage(box);
}

void PhotoStrip::RemoveCurrent() {
    const int row = list_->currentRow();
    journal::Store* store = store_ ? store_() : nullptr;
    if (row < 0 || row >= Count() || !store) return;
    MessageBoxRequest question;
    question.title = kAppTitle;
    question.text = QStringLiteral("Удалить фото %1 из записи?").arg(row + 1);
    question.parent = window();
    question.objectName = QStringLiteral("removePhotoQuestion");
    if (!AskYesNo(question)) return;
    // Removal uses this window's store on this thread, unlike adding.
    const journal::Status removed = store->RemovePhoto(photos_[static_cast<std::size_t>(row)].id);
    if (!removed && desktop_) ReportJournalFault(*desktop_, window(), removed.failure());
    // Reloads even after a failure. When the last photo is gone the list hides, so focus moves to
    // the add button.
    Reload();
    (list_->isVisible() ? static_cast<QWidget*>(list_) : add_)->setFocus();
}

void PhotoStrip::OpenPhoto(int row) {
    journal::Store* store = store_ ? store_() : nullptr;
    if (row < 0 || row >= Count() || !store) return;
    // The viewer gets the journal path and the photo id rather than the image, and is parented to
    // the window.
    auto* viewer =
        new PhotoViewer(store->Path(), photos_[static_cast<std::size_t>(row)].id,
                        PhotoName(row, Count(), photos_[static_cast<std::size_t>(row)]), window());
    viewer->show();
}

bool PhotoStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter opens the current photo; a row of -1 is ignored by OpenPhoto. Returning true keeps
        // the key from the list.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenPhoto(list_->currentRow());
            return true;
        }
        // Delete follows the same rules as the remove button because it checks whether that button
        // is enabled.
        if (key == Qt::Key_Delete && remove_->isEnabled()) {
            RemoveCurrent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ovlanta
