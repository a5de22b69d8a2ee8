#pragma once
// Tells a screen reader what a command did. A screen reader speaks only what
// happens on the control with the keyboard focus, so the news goes on that
// control as its accessible description: set before the focus lands there,
// it is spoken with the control; set on the control that has the focus, it
// is spoken as a change. The control's own description comes back once the
// focus leaves it.
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace ovlanta {

class Announcer : public QObject {
  public:
    explicit Announcer(QObject* parent);
    // Puts text on target (null: nothing is said).
    void Announce(QWidget* target, const QString& text);

  private:
    void FocusChanged(QWidget* old, QWidget* now);
    QPointer<QWidget> carrier_;
    QString own_;
};

}  // namespace ovlanta
