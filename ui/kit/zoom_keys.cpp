/*
 * Clamps and steps a view's size with the view's own step function, adds three window-wide
 * shortcut actions that call zoom with 1, -1 or 0, and turns a Ctrl+wheel turn into one zoom step.
 */
#include "ui/kit/zoom_keys.h"

#include <QAction>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

namespace ovlanta {

int ZoomClamped(int size, const ZoomScale& scale) {
    return std::clamp(size, scale.smallest, scale.largest);
}

int ZoomStepped(int size, int steps, const ZoomScale& scale) {
    // The step is asked afresh at each size and each result is clamped. With range 8..72 and a
    // step of 2, stepping 70 by 3 gives 72 three times.
    for (; steps > 0; --steps) size = ZoomClamped(size + scale.step(size), scale);
    for (; steps < 0; ++steps) size = ZoomClamped(size - scale.step(size), scale);
    // This also clamps when steps is 0, so an out-of-range size is brought back.
    return ZoomClamped(size, scale);
}

ZoomKeys AddZoomKeys(QWidget* window, QObject* context, std::function<void(int steps)> zoom) {
    // zoom is borrowed only while AddZoomKeys runs; each connection copies it.
    auto key = [window, context, &zoom](const QList<QKeySequence>& keys, int steps) {
        auto* action = new QAction(window);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
        // With context as receiver, the connection ends when context is destroyed.
        QObject::connect(action, &QAction::triggered, context, [zoom, steps] { zoom(steps); });
        return action;
    };
    return {key({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, 1),
            key({QKeySequence(Qt::CTRL | Qt::Key_Minus)}, -1),
            key({QKeySequence(Qt::CTRL | Qt::Key_0)}, 0)};
}

bool TakeCtrlWheel(QWheelEvent* event, const std::function<void(int steps)>& zoom) {
    if (!(event->modifiers() & Qt::ControlModifier)) return false;
    const int delta = event->angleDelta().y();
    // A sideways turn has no vertical delta: nothing zooms, yet the event is still accepted and
    // taken.
    if (delta != 0) zoom(delta > 0 ? 1 : -1);
    event->accept();
    return true;
}

}  // namespace ovlanta
