#include "ui/window_card_view.h"

#include <QAccessible>
#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "deckformat/path_lookup.h"
#include "ui/memo_text.h"
#include "ui/message_box.h"
#include "ui/picture_loader.h"

namespace ovlanta {
namespace {

// The 1x file decides success and is reported as ever; its twin only
// replaces it when the window is drawn at a higher pixel ratio.
QImage LoadOrThrow(const std::string& file, qreal ratio) {
    const QString path = QString::fromStdString(ResolvePath(file));
    QString error;
    PictureFault fault = PictureFault::None;
    QImage image = LoadPictureFile(path, error, &fault);
    if (image.isNull()) {
        if (error.isEmpty()) error = path + QStringLiteral(": cannot load the picture");
        throw PictureError(path.toStdString(), error.toStdString(), fault);
    }
    return PreferTwin(image, file, ratio);
}

QString CardWords(int card) {
    return card != 0 ? QStringLiteral("карта %1").arg(card) : QStringLiteral("рубашка");
}

// A screen reader speaks inserted text: a new entry goes in at the top.
void AnnounceInsertion(QPlainTextEdit* memo, const QString& inserted) {
    if (!QAccessible::isActive()) return;
    QAccessibleTextInsertEvent event(memo, 0, inserted);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

QString PlaceAccessibleName(int place, int card) {
    return QStringLiteral("Место %1: ").arg(place) + CardWords(card);
}

QString LargeAccessibleName(int card) {
    return QStringLiteral("Толкуемая карта: ") + CardWords(card);
}

void ShowPicture(QLabel* label, const QImage& image) {
    ShowPicture(label, QPixmap::fromImage(image));
}

void ShowPicture(QLabel* label, const QPixmap& pixmap) {
    label->setPixmap(pixmap);
    // A twin takes the room of its 1x picture.
    label->resize(pixmap.deviceIndependentSize().toSize());
}

WindowCardView::WindowCardView(const CardViewWidgets& widgets) : w_(widgets) {
    // The memo is read-only; an undo stack would only keep a second copy of
    // every entry.
    w_.memo->setUndoRedoEnabled(false);
}

WindowCardView::~WindowCardView() = default;

QPixmap WindowCardView::PixmapOf(const QImage& image) {
    // The loader hands out the same decoded image for an unchanged file, so
    // the 22 backs of a reset share one conversion and one pixmap.
    const qint64 key = image.cacheKey();
    for (const auto& [seen, pixmap] : pixmaps_)
        if (seen == key && !pixmap.isNull()) return pixmap;
    auto& slot = pixmaps_.at(nextPixmap_++ % pixmaps_.size());
    slot = {key, QPixmap::fromImage(image)};
    return slot.second;
}

void WindowCardView::ShowPlacePicture(int place, int card, const std::string& file) {
    QLabel* label = w_.places.at(static_cast<std::size_t>(place));
    ShowPicture(label, PixmapOf(LoadOrThrow(file, w_.window->devicePixelRatio())));
    const QString name = PlaceAccessibleName(place, card);
    label->setAccessibleName(name);
    label->setAccessibleDescription(name);
}

void WindowCardView::ShowLargePicture(int card, const std::string& file) {
    ShowPicture(w_.large, PixmapOf(LoadOrThrow(file, w_.window->devicePixelRatio())));
    const QString name = LargeAccessibleName(card);
    w_.large->setAccessibleName(name);
    w_.large->setAccessibleDescription(name);
}

void WindowCardView::ClearReading() {
    w_.memo->clear();
    shownReading_.clear();
}

void WindowCardView::SetReading(const std::string& text) {
    // A draw puts one entry in front of the reading on view: lay out just
    // that, not the whole reading again.
    if (!shownReading_.empty() && text.size() > shownReading_.size() &&
        text.ends_with(shownReading_)) {
        const QString entry =
            MemoLeadingText(std::string_view(text).substr(0, text.size() - shownReading_.size()));
        QTextCursor top(w_.memo->document());
        top.insertText(entry);
        AnnounceInsertion(w_.memo, entry);
    } else {
        const QString all = MemoText(text);
        w_.memo->setPlainText(all);
        AnnounceInsertion(w_.memo, all);
    }
    shownReading_ = text;
    w_.memo->moveCursor(QTextCursor::Start);
    w_.memo->verticalScrollBar()->setValue(0);
}

void WindowCardView::EnableButton(QPushButton* button, bool enabled) {
    // Where the focus goes then is the window's choice, once the command is done.
    button->setEnabled(enabled);
}

void WindowCardView::EnableStart(bool enabled) {
    EnableButton(w_.start, enabled);
}

void WindowCardView::EnableStop(bool enabled) {
    EnableButton(w_.stop, enabled);
}

void WindowCardView::CheckSpreadType(int code, bool checked) {
    w_.types.at(static_cast<std::size_t>(code))->setChecked(checked);
}

void WindowCardView::Message(const std::string& text, const std::string& caption,
                             const std::string& file) {
    MessageBoxRequest request;
    request.title = QString::fromStdString(caption);
    request.text = QString::fromStdString(text);
    request.informativeText =
        QFileInfo(QString::fromStdString(ResolvePath(file))).absoluteFilePath();
    // Owned by the window, which closes it along with itself.
    request.parent = w_.window;
    request.modal = false;
    request.objectName = QStringLiteral("MessageBox");
    ShowMessageBox(request);
}

}  // namespace ovlanta
