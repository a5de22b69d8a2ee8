/*
 * Draws one horizontal bar per card, scaled so the largest count fills the room, with the card's
 * name on the left and its figure after the bar. SetCounts stores the counts, rewrites the
 * accessible description and asks for a repaint; paintEvent reads only counts_.
 */
#include "ui/journal/card_chart.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>

#include "deckformat/card_files.h"
#include "ui/kit/card_name.h"

namespace ovlanta {

CardChart::CardChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cardChart"));
    setAccessibleName(QStringLiteral("Как часто выпадала каждая карта"));
    // Reached with Tab, so that a screen reader reads the figures below.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(300, 200);
    // Starts with all counts at zero, so the description already lists every card.
    SetCounts({});
}

QSize CardChart::sizeHint() const {
    // One row per card, a font height plus two pixels each, plus the 8-pixel margins top and
    // bottom.
    return {560, kCardCount * (fontMetrics().height() + 2) + 16};
}

void CardChart::SetCounts(const std::array<int, 22>& counts) {
    counts_ = counts;
    // A screen reader hears the figures the bars show.
    QStringList figures;
    for (int card = 1; card <= kCardCount; ++card)
        figures << QStringLiteral("%1: %2")
                       .arg(CardNameText(card))
                       .arg(counts_.at(static_cast<std::size_t>(card - 1)));
    setAccessibleDescription(figures.join(QStringLiteral(", ")));
    update();
}

void CardChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    // One row a card, its name at the left: a name says more than a number.
    // In a short window the rows and their letters shrink together.
    const QRect area = rect().adjusted(8, 8, -8, -8);
    const double step = static_cast<double>(area.height()) / kCardCount;
    QFont font = p.font();
    if (step < QFontMetrics(font).height() + 2) {
        // Rows shorter than a line shrink the font, floored at 6 pixels: a step of 9 gives 7px, a
        // step of 5 gives 6px.
        font.setPixelSize(std::max(6, static_cast<int>(step) - 2));
        p.setFont(font);
    }
    const QFontMetrics metrics(font);
    int nameWidth = 0;
    for (int card = 1; card <= kCardCount; ++card)
        nameWidth = std::max(nameWidth, metrics.horizontalAdvance(CardNameText(card)));
    const int countWidth = metrics.horizontalAdvance(QStringLiteral("00000"));
    const int barLeft = area.left() + nameWidth + 8;
    const int barRoom = area.right() - countWidth - barLeft;
    // When bars would get less than a pixel per card or rows under 4 pixels, only the background
    // is drawn.
    if (barRoom < kCardCount || step < 4) return;
    // A floor of 1 keeps all-zero counts from dividing by zero; every bar is then zero long.
    const int most = std::max(1, *std::max_element(counts_.begin(), counts_.end()));
    p.setPen(palette().text().color());
    for (int i = 0; i < kCardCount; ++i) {
        const int count = counts_.at(static_cast<std::size_t>(i));
        const int top = area.top() + static_cast<int>(step * i);
        const int height = std::max(1, static_cast<int>(step) - 2);
        p.drawText(QRect(area.left(), top, nameWidth, height), Qt::AlignRight | Qt::AlignVCenter,
                   CardNameText(i + 1));
        // Length in proportion to the largest count: barRoom 400, count 30, most 120 gives 100
        // pixels.
        const int length = static_cast<int>(static_cast<double>(barRoom) * count / most);
        p.fillRect(QRect(barLeft, top + 1, length, std::max(1, height - 2)), palette().highlight());
        p.drawText(QRect(barLeft + length + 4, top, countWidth, height),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::number(count));
    }
    p.drawLine(barLeft, area.top(), barLeft, area.bottom());
    // The widget takes Tab focus, so a focus frame shows where it is.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

}  // namespace ovlanta
