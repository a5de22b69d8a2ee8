/*
 * Shows one journal photo large. The constructor lays out a label that says the photo is loading,
 * then starts a thread that opens the journal by path with a store of its own, reads the photo's
 * bytes and decodes them to fit nine tenths of the screen. When the thread finishes, the label
 * gets the picture or the reason it failed, and Loaded is emitted either way.
 */
#include "ui/journal/photo_viewer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <memory>

#include "journal/journal.h"
#include "ui/journal/journal_faults.h"
#include "ui/journal/photo_image.h"
#include "ui/kit/app_info.h"

namespace ovlanta {

PhotoViewer::PhotoViewer(const std::string& journalPath, std::int64_t photoId, const QString& name,
                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("photoViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("%1 — %2").arg(name.section(QLatin1Char(','), 0, 0), kAppTitle));
    auto* layout = new QVBoxLayout(this);
    picture_ = new QLabel(QStringLiteral("Фото загружается…"), this);
    picture_->setObjectName(QStringLiteral("photoPicture"));
    picture_->setAlignment(Qt::AlignCenter);
    // The label can take focus, and its accessible name carries the full name.
    picture_->setFocusPolicy(Qt::StrongFocus);
    picture_->setAccessibleName(name);
    layout->addWidget(picture_);

    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without a screen the 1024×768 fallback becomes 922×691, because QSize rounds 921.6 up.
    const QSize box = (screen ? screen->availableSize() : QSize(1024, 768)) * 9 / 10;
    // The thread keeps what it found in an object of its own, so a viewer
    // closed meanwhile leaves it nothing to write into.
    auto result = std::make_shared<DecodedPhoto>();
    // The lambda captures only values and the shared result, never this, so the thread touches
    // nothing of the dialog. A store that failed to open passes its failure down the same path as
    // a failed read.
    QThread* thread = QThread::create([journalPath, photoId, box, result] {
        journal::Result<journal::Store> store = journal::Store::Open(journalPath, false);
        journal::Result<std::string> bytes =
            store ? store->PhotoBytes(photoId) : journal::Result<std::string>(store.failure());
        if (!bytes) {
            result->error = FaultText(bytes.failure());
            return;
        }
        *result = DecodePhoto(QByteArray::fromStdString(*bytes), box);
    });
    // The QThread deletes itself once finished, whether the viewer is still open or not.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // This connection has this as its context, so if the viewer was closed and deleted first, Qt
    // drops the connection and picture_ is never touched. A null image means DecodePhoto or the
    // read left only an error text.
    connect(thread, &QThread::finished, this, [this, result] {
        if (result->image.isNull()) {
            picture_->setText(QStringLiteral("Фото не показать: %1.").arg(result->error));
        } else {
            picture_->setPixmap(QPixmap::fromImage(result->image));
            adjustSize();
        }
        emit Loaded();
    });
    thread->start();
}

}  // namespace ovlanta
