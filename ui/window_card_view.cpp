#include "ui/window_card_view.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "engine/path_lookup.h"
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
    QImage image = LoadPictureFile(path, error);
    if (image.isNull()) {
        if (error.isEmpty()) error = path + QStringLiteral(": cannot load the picture");
        throw PictureError(path.toStdString(), error.toStdString());
    }
    return PreferTwin(image, file, ratio);
}

QString CardWords(int card) {
    return card != 0 ? QStringLiteral("карта %1").arg(card) : QStringLiteral("рубашка");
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

WindowCardView::~WindowCardView() {
    // Boxes still up have no owner window to take them along.
    for (const QPointer<QMessageBox>& box : boxes_) delete box.data();
}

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
        QTextCursor top(w_.memo->document());
        top.insertText(
            MemoLeadingText(std::string_view(text).substr(0, text.size() - shownReading_.size())));
    } else {
        w_.memo->setPlainText(MemoText(text));
    }
    shownReading_ = text;
    w_.memo->moveCursor(QTextCursor::Start);
    w_.memo->verticalScrollBar()->setValue(0);
}

void WindowCardView::EnableButton(QPushButton* button, bool enabled) {
    // A button losing its enabled state while focused hands the focus to the
    // window itself rather than to the next control.
    if (!enabled && w_.window->focusWidget() == button) w_.window->setFocus();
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

void WindowCardView::Message(const std::string& text, const std::string& caption) {
    MessageBoxRequest request;
    request.title = QString::fromStdString(caption);
    request.text = QString::fromStdString(text);
    request.modal = false;
    request.objectName = QStringLiteral("MessageBox");
    std::erase_if(boxes_, [](const QPointer<QMessageBox>& box) { return box.isNull(); });
    if (QPointer<QMessageBox> box = ShowMessageBox(request)) boxes_.push_back(box);
}

}  // namespace ovlanta
