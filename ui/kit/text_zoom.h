#pragma once
// Text size keys for a reading box: Ctrl+plus, Ctrl+minus and Ctrl+0 on its
// window, Ctrl+wheel on the box itself, within sane bounds. The reading's
// separator (a line starting with 48 "=") is squeezed to stay one line when
// the signs no longer fit side by side; the text itself is left as it is.
#include <QObject>

class QPlainTextEdit;
class QWidget;

namespace ovlanta {

inline constexpr int kSmallestTextPoints = 6;
inline constexpr int kLargestTextPoints = 40;

// Squeezes every separator of box that no longer fits on one line, and lets
// those that do be. Part of an edit block when one is open, so a new entry and
// its squeezed separator are one change.
void FitSeparators(QPlainTextEdit* box);

class TextZoom : public QObject {
    Q_OBJECT

  public:
    // Keys are taken anywhere in keysWindow; owned by box. Ctrl+0 returns to
    // the box's size as it is now.
    TextZoom(QPlainTextEdit* box, QWidget* keysWindow);

    int PointSize() const;
    // Clamped to the bounds above; refits the separators.
    void SetPointSize(int points);
    // steps up when positive, down when negative; 0 back to the normal size.
    void Zoom(int steps);
    void Larger() { Zoom(1); }
    void Smaller() { Zoom(-1); }
    void Normal() { Zoom(0); }
  signals:
    void Changed(int points);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPlainTextEdit* box_;
    // Kept, not asked of box_: the filter still sees the viewport's events while
    // the box is half destroyed, when box_ is no longer a scroll area.
    QWidget* viewport_;
    int normal_;
};

}  // namespace ovlanta
