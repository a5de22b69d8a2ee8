#include "ui/kit/text_zoom.h"

#include <QAction>
#include <QEvent>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/kit/window_fonts.h"

namespace ovlanta {

void FitSeparators(QPlainTextEdit* box) {
    QTextDocument* document = box->document();
    const QFontMetricsF metrics(box->font());
    // The line's width, less a pixel each side for the caret.
    const qreal room = box->viewport()->width() - 2 * document->documentMargin() - 2;
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('='));
    const int count = static_cast<int>(kSeparatorLine.size());
    // Letter spacing after each sign: nothing where they fit, else just
    // enough less for 48 of them to share one line; the signs then overlap
    // into one unbroken double rule.
    const qreal spacing =
        count * advance <= room ? 0.0 : std::floor((room / count - advance) * 4.0) / 4.0;

    QTextCharFormat format;
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(spacing);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The first sign first: a block's text is a copy.
        if (document->characterAt(block.position()) != QLatin1Char('=') ||
            !block.text().startsWith(kSeparatorLine))
            continue;
        const QTextCharFormat now = block.begin().fragment().charFormat();
        const qreal current =
            now.fontLetterSpacingType() == QFont::AbsoluteSpacing ? now.fontLetterSpacing() : 0.0;
        if (current == spacing) continue;
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + count, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
}

TextZoom::TextZoom(QPlainTextEdit* box, QWidget* keysWindow)
    : QObject(box), box_(box), viewport_(box->viewport()), normal_(box->font().pointSize()) {
    auto key = [keysWindow](const QList<QKeySequence>& keys, auto slot, QObject* owner) {
        auto* action = new QAction(keysWindow);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        keysWindow->addAction(action);
        QObject::connect(action, &QAction::triggered, owner, slot);
    };
    // Ctrl+= too: on most layouts "+" needs Shift.
    key(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        [this] { Larger(); }, this);
    key(
        {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { Smaller(); }, this);
    key(
        {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { Normal(); }, this);
    viewport_->installEventFilter(this);
}

int TextZoom::PointSize() const {
    return box_->font().pointSize();
}

int TextZoom::Step() const {
    // Finer steps where a point is a large part of the size.
    return PointSize() < 12 ? 1 : 2;
}

void TextZoom::SetPointSize(int points) {
    points = std::clamp(points, kSmallestTextPoints, kLargestTextPoints);
    if (points == PointSize()) return;
    QFont font = box_->font();
    font.setPointSize(points);
    box_->setFont(font);
    FitSeparators(box_);
    emit Changed(points);
}

bool TextZoom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            if (delta > 0) Larger();
            if (delta < 0) Smaller();
            return true;
        }
    }
    // The viewport's own resize: the box's comes before the viewport has its new width.
    if (watched == viewport_ && event->type() == QEvent::Resize) FitSeparators(box_);
    return QObject::eventFilter(watched, event);
}

}  // namespace ovlanta
