#include "ui/journal/card_chart.h"

#include <QPainter>
#include <algorithm>

#include "deckformat/card_files.h"

namespace ovlanta {

CardChart::CardChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cardChart"));
    setAccessibleName(QStringLiteral("Как часто выпадала каждая карта"));
    setMinimumSize(300, 200);
}

void CardChart::SetCounts(const std::array<int, 22>& counts) {
    counts_ = counts;
    // A screen reader hears the figures the bars show.
    QStringList figures;
    for (int card = 1; card <= kCardCount; ++card) {
        const auto name = CardName(card);
        figures << QStringLiteral("%1: %2")
                       .arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
                       .arg(counts_.at(static_cast<std::size_t>(card - 1)));
    }
    setAccessibleDescription(figures.join(QStringLiteral(", ")));
    update();
}

void CardChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const int most = std::max(1, *std::max_element(counts_.begin(), counts_.end()));
    const int labelRoom = fontMetrics().height() * 2 + 6;
    const QRect area = rect().adjusted(8, fontMetrics().height() + 6, -8, -labelRoom);
    if (area.width() < kCardCount || area.height() < 10) return;
    const double step = static_cast<double>(area.width()) / kCardCount;
    for (int i = 0; i < kCardCount; ++i) {
        const int count = counts_.at(static_cast<std::size_t>(i));
        const int height = static_cast<int>(static_cast<double>(area.height()) * count / most);
        const int left = area.left() + static_cast<int>(step * i);
        const int width = std::max(2, static_cast<int>(step) - 4);
        const QRect bar(left + 2, area.bottom() - height, width, height);
        p.fillRect(bar, palette().highlight());
        p.setPen(palette().text().color());
        p.drawText(QRect(left, bar.top() - fontMetrics().height() - 2, static_cast<int>(step),
                         fontMetrics().height()),
                   Qt::AlignHCenter | Qt::AlignBottom, QString::number(count));
        p.drawText(QRect(left, area.bottom() + 4, static_cast<int>(step), fontMetrics().height()),
                   Qt::AlignHCenter | Qt::AlignTop, QString::number(i + 1));
    }
    p.drawLine(area.bottomLeft(), area.bottomRight());
}

}  // namespace ovlanta
