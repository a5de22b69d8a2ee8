#pragma once
// How often each of the 22 cards came up, as bars drawn with QPainter, one
// row a card by its name; a screen reader reads the figures as the chart's
// description.
#include <QWidget>
#include <array>

namespace ovlanta {

class CardChart : public QWidget {
    Q_OBJECT

  public:
    explicit CardChart(QWidget* parent = nullptr);
    // counts[0] is card 1.
    void SetCounts(const std::array<int, 22>& counts);
    const std::array<int, 22>& Counts() const { return counts_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::array<int, 22> counts_{};
};

}  // namespace ovlanta
