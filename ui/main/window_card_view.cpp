#include "ui/main/window_card_view.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "deckformat/path_lookup.h"
#include "ui/kit/card_name.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/picture_loader.h"
#include "ui/kit/text_zoom.h"
#include "ui/main/builtin_pictures.h"
#include "ui/reading/memo_text.h"

namespace ovlanta {
namespace {

// The 1x file decides success and is reported as ever; its twin only
// replaces it when the window is drawn at a higher pixel ratio.
QImage LoadOrThrow(const std::string& file, qreal ratio) {
    QString error;
    PictureFault fault = PictureFault::None;
    QImage image = LoadShownPicture(file, ratio, error, &fault);
    if (image.isNull()) {
        const QString path = QString::fromStdString(ResolvePath(file));
        if (error.isEmpty()) error = path + QStringLiteral(": cannot load the picture");
        throw PictureError(path.toStdString(), error.toStdString(), fault);
    }
    return image;
}

}  // namespace

QString CardTitle(int card) {
    const QString name = CardNameText(card);
    return name.isEmpty() ? QStringLiteral("рубашка") : name;
}

QString PlaceAccessibleName(int place, int card) {
    return QStringLiteral("Место %1: ").arg(place) + CardTitle(card);
}

QString LargeAccessibleName(int card) {
    return QStringLiteral("Толкуемая карта: ") + CardTitle(card);
}

void ShowPicture(QLabel* label, const QImage& image) {
    // The pixmap shares the loader's pixels: the 22 backs of a reset are one
    // picture in memory, and a face costs nothing more than its decoding.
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

void WindowCardView::ShowPlacePicture(int place, int card, const std::string& file) {
    QLabel* label = w_.places.at(static_cast<std::size_t>(place));
    ShowPicture(label, LoadOrThrow(file, w_.window->devicePixelRatio()));
    const QString name = PlaceAccessibleName(place, card);
    label->setAccessibleName(name);
    label->setAccessibleDescription(name);
    SetCard(label, place, card, file);
    if (card != 0) lastFace_ = {place, card};
}

void WindowCardView::ShowLargePicture(int card, const std::string& file) {
    ShowPicture(w_.large, LoadOrThrow(file, w_.window->devicePixelRatio()));
    const QString name = LargeAccessibleName(card);
    w_.large->setAccessibleName(name);
    w_.large->setAccessibleDescription(name);
    SetCard(w_.large, kCardCount + 1, card, file);
}

void WindowCardView::ClearReading() {
    w_.memo->clear();
    shownDraw_.reset();
    if (w_.cleared) w_.cleared();
}

void WindowCardView::PrependReading(const std::string& front) {
    // Only the new entry is laid out, not the whole reading again. The
    // reading goes in as one line item, so an empty memo also gets the line
    // break that follows it.
    const bool empty = w_.memo->document()->isEmpty();
    const QString text = empty ? MemoText(front) : MemoLeadingText(front);
    // One edit, so the memo tells a screen reader of one insertion.
    QTextCursor top(w_.memo->document());
    top.beginEditBlock();
    top.insertText(text);
    FitSeparators(w_.memo);
    top.endEditBlock();
    w_.memo->moveCursor(QTextCursor::Start);
    w_.memo->verticalScrollBar()->setValue(0);
    shownDraw_ = lastFace_;
    if (w_.prepended) w_.prepended(text);
}

void WindowCardView::SetCard(QLabel* label, int place, int card, const std::string& file) {
    cards_.at(static_cast<std::size_t>(place)) = card;
    files_.at(static_cast<std::size_t>(place)) = file;
    // A face can be opened from the keyboard; a back has nothing to open.
    label->setFocusPolicy(card != 0 ? Qt::StrongFocus : Qt::NoFocus);
    if (card == 0 && label->hasFocus()) label->clearFocus();
}

void WindowCardView::ShowAtRatio(qreal ratio) {
    const PictureCommand pictures;
    for (int place = 1; place <= kCardCount + 1; ++place) {
        QLabel* label =
            place <= kCardCount ? w_.places.at(static_cast<std::size_t>(place)) : w_.large;
        const std::string& file = files_.at(static_cast<std::size_t>(place));
        QString error;
        const QImage image = file.empty() ? QImage() : LoadShownPicture(file, ratio, error);
        if (!image.isNull())
            ShowPicture(label, image);
        else if (CardOn(place) == 0)
            ShowPicture(label,
                        place <= kCardCount ? BuiltinSmallBack(ratio) : BuiltinLargeBack(ratio));
    }
}

std::optional<ShownDraw> WindowCardView::TakeShownDraw() {
    return std::exchange(shownDraw_, std::nullopt);
}

void WindowCardView::EnableButton(QPushButton* button, bool enabled) {
    // Where the focus goes then is the window's choice, once the command is
    // done. Let go of it first: a disabled focused control would hand it on
    // to the next one, and a screen reader would speak that one in passing.
    if (!enabled && button->hasFocus()) button->clearFocus();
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
    w_.desktop->ShowMessage(request);
}

const QString kSpreadDoneText = QStringLiteral(
    "Расклад завершён: на столе все 22 карты. Новый расклад: меню «Расклад», «Заново» (Ctrl+N).");

QString DrawAnnouncement(int place, int card) {
    return CardTitle(card) + QStringLiteral(", место %1").arg(place);
}

}  // namespace ovlanta
