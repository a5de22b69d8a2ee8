#include "ui/kit/announcer.h"

#include <QApplication>
#include <QWidget>

namespace ovlanta {

Announcer::Announcer(QObject* parent) : QObject(parent) {
    // Queued: the focus change reaches a screen reader after this signal, and
    // until then a change on the control left would still be spoken.
    connect(qApp, &QApplication::focusChanged, this, &Announcer::FocusChanged,
            Qt::QueuedConnection);
}

void Announcer::Announce(QWidget* target, const QString& text) {
    if (!target) return;
    if (carrier_ != target) {
        // Only one control carries news at a time.
        if (carrier_) carrier_->setAccessibleDescription(own_);
        carrier_ = target;
        own_ = target->accessibleDescription();
    }
    target->setAccessibleDescription(text);
}

void Announcer::FocusChanged(QWidget* /*old*/, QWidget* /*now*/) {
    // Queued, so the focus may have moved on since the change it names (a
    // click in a closing dialog, then back to the window): where the focus
    // is now decides. Back to its own words once it has landed elsewhere:
    // the change is not spoken then, as the control is no longer in focus.
    QWidget* now = QApplication::focusWidget();
    if (!carrier_ || !now || now == carrier_ || carrier_->hasFocus()) return;
    carrier_->setAccessibleDescription(own_);
    carrier_ = nullptr;
}

}  // namespace ovlanta
