#include "ui/window_card_view.h"

#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <charconv>
#include <optional>
#include <string_view>

#include "engine/path_lookup.h"
#include "ui/memo_text.h"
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

// "card\12.jpg" -> 12; backs and anything else -> nullopt.
std::optional<int> CardOfLargeFaceName(std::string_view file) {
    constexpr std::string_view prefix = "card\\";
    constexpr std::string_view suffix = ".jpg";
    if (file.size() <= prefix.size() + suffix.size() || !file.starts_with(prefix) ||
        !file.ends_with(suffix))
        return std::nullopt;
    const std::string_view digits =
        file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
    if (digits.front() == '0') return std::nullopt;
    int card = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), card);
    if (ec != std::errc{} || end != digits.data() + digits.size() || card < 1 || card > kCardCount)
        return std::nullopt;
    return card;
}

QString CardWords(std::optional<int> card) {
    return card ? QStringLiteral("карта %1").arg(*card) : QStringLiteral("рубашка");
}

}  // namespace

QString PlaceAccessibleName(int place, const std::string& file) {
    return QStringLiteral("Место %1: ").arg(place) + CardWords(CardOfSmallFaceName(file));
}

QString LargeAccessibleName(const std::string& file) {
    return QStringLiteral("Толкуемая карта: ") + CardWords(CardOfLargeFaceName(file));
}

void ShowPicture(QLabel* label, const QImage& image) {
    ShowPicture(label, QPixmap::fromImage(image));
}

void ShowPicture(QLabel* label, const QPixmap& pixmap) {
    label->setPixmap(pixmap);
    // A twin takes the room of its 1x picture.
    label->resize(pixmap.deviceIndependentSize().toSize());
}

WindowCardView::WindowCardView(const CardViewWidgets& widgets) : w_(widgets) {}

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

void WindowCardView::ShowPlacePicture(int place, const std::string& file) {
    QLabel* label = w_.places.at(static_cast<std::size_t>(place));
    ShowPicture(label, PixmapOf(LoadOrThrow(file, w_.window->devicePixelRatio())));
    const QString name = PlaceAccessibleName(place, file);
    label->setAccessibleName(name);
    label->setAccessibleDescription(name);
}

void WindowCardView::ShowLargePicture(const std::string& file) {
    ShowPicture(w_.large, PixmapOf(LoadOrThrow(file, w_.window->devicePixelRatio())));
    const QString name = LargeAccessibleName(file);
    w_.large->setAccessibleName(name);
    w_.large->setAccessibleDescription(name);
}

void WindowCardView::ClearReading() {
    w_.memo->clear();
}

void WindowCardView::SetReading(const std::string& text) {
    w_.memo->setPlainText(MemoText(text));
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
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec();
}

}  // namespace ovlanta
