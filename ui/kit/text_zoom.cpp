#include "ui/kit/text_zoom.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <cmath>

#include "ui/kit/window_fonts.h"
#include "ui/kit/zoom_keys.h"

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

namespace {

// Finer steps where a point is a large part of the size.
constexpr ZoomScale kTextScale{kSmallestTextPoints, kLargestTextPoints,
                               [](int points) { return points < 12 ? 1 : 2; }};

}  // namespace

TextZoom::TextZoom(QPlainTextEdit* box, QWidget* keysWindow)
    : QObject(box), box_(box), viewport_(box->viewport()), normal_(box->font().pointSize()) {
    AddZoomKeys(keysWindow, this, [this](int steps) { Zoom(steps); });
    viewport_->installEventFilter(this);
}

int TextZoom::PointSize() const {
    return box_->font().pointSize();
}

void TextZoom::Zoom(int steps) {
    SetPointSize(steps == 0 ? normal_ : ZoomStepped(PointSize(), steps, kTextScale));
}

void TextZoom::SetPointSize(int points) {
    points = ZoomClamped(points, kTextScale);
    if (points == PointSize()) return;
    QFont font = box_->font();
    font.setPointSize(points);
    box_->setFont(font);
    FitSeparators(box_);
    emit Changed(points);
}

bool TextZoom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && event->type() == QEvent::Wheel) {
        if (TakeCtrlWheel(static_cast<QWheelEvent*>(event), [this](int steps) { Zoom(steps); }))
            return true;
    }
    // The viewport's own resize: the box's comes before the viewport has its new width.
    if (watched == viewport_ && event->type() == QEvent::Resize) FitSeparators(box_);
    return QObject::eventFilter(watched, event);
}

}  // namespace ovlanta
