#pragma once
// A frame around whichever control of a window has the keyboard focus. The
// style marks the focus only after the user has pressed Tab and not on every
// kind of control; this frame shows it from the start and on every control.
#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

namespace ovlanta {

class FocusMark : public QObject {
  public:
    // Follows the focus among window's controls; owned by window.
    explicit FocusMark(QWidget* window);
    // The control the frame surrounds, or null.
    QWidget* Marked() const;

  private:
    void Follow(QWidget* now);
    QWidget* window_;
    QPointer<QFocusFrame> frame_;
};

}  // namespace ovlanta
