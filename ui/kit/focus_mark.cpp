#include "ui/kit/focus_mark.h"

#include <QApplication>
#include <QFocusFrame>
#include <QWidget>

namespace ovlanta {

FocusMark::FocusMark(QWidget* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("FocusMark"));
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { Follow(now); });
    Follow(window->focusWidget());
}

QWidget* FocusMark::Marked() const {
    return frame_ ? frame_->widget() : nullptr;
}

void FocusMark::Follow(QWidget* now) {
    // The focus going to another window leaves the mark where the focus will
    // come back to.
    if (!now || now->window() != window_) return;
    if (now == window_) {
        if (frame_) frame_->setWidget(nullptr);
        return;
    }
    // The frame sits beside the control, in its parent; it moves there itself.
    if (!frame_) frame_ = new QFocusFrame(window_);
    frame_->setWidget(now);
    frame_->show();
}

}  // namespace ovlanta
