#pragma once
// What every zoomable view shares: the keys (Ctrl+plus, Ctrl+=, Ctrl+minus,
// Ctrl+0), Ctrl+wheel, and a step kept within the view's range. Each view
// keeps its own size and says what a step of it is.
#include <QKeySequence>
#include <QList>
#include <functional>

class QAction;
class QObject;
class QWheelEvent;
class QWidget;

namespace ovlanta {

// A view's size range; step(size) is how far one step goes from size, up or down.
struct ZoomScale {
    int smallest;
    int largest;
    int (*step)(int size);
};

// size kept within scale.
int ZoomClamped(int size, const ZoomScale& scale);
// size moved by steps (up when positive), within scale.
int ZoomStepped(int size, int steps, const ZoomScale& scale);

struct ZoomKeys {
    QAction* larger;
    QAction* smaller;
    QAction* normal;
};

// Window-wide actions on window: zoom(1) for larger, zoom(-1) for smaller,
// zoom(0) for the normal size, while context lives. Ctrl+= too: on most
// layouts "+" needs Shift.
ZoomKeys AddZoomKeys(QWidget* window, QObject* context, std::function<void(int steps)> zoom);

// A wheel turned with Ctrl held is taken: zoom gets one step its way (none
// for a sideways turn) and true comes back; any other wheel is left alone.
bool TakeCtrlWheel(QWheelEvent* event, const std::function<void(int steps)>& zoom);

}  // namespace ovlanta
