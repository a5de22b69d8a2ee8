// The main window following the scale of the screen it is on: moved to a
// screen of another device pixel ratio, or its screen's scale changed, it
// shows its pictures again at the new ratio.
#include <QEvent>
#include <QScreen>

#include "ui/main/Main.h"

namespace ovlanta {

bool Tmainw::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    // Sent to the window when it has moved to another screen.
    if (event->type() == QEvent::ScreenChangeInternal) {
        WatchScreen(screen());
        FollowPixelRatio();
    }
    return handled;
}

void Tmainw::WatchScreen(QScreen* screen) {
    for (auto& connection : screenDpi_) disconnect(connection);
    if (!screen) return;
    // A screen's scale can change while the window stays on it.
    screenDpi_[0] = connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                            &Tmainw::FollowPixelRatio, Qt::QueuedConnection);
    screenDpi_[1] = connect(screen, &QScreen::physicalDotsPerInchChanged, this,
                            &Tmainw::FollowPixelRatio, Qt::QueuedConnection);
}

void Tmainw::FollowPixelRatio() {
    if (devicePixelRatio() != shownRatio_) ShowPicturesAtRatio(devicePixelRatio());
}

void Tmainw::ShowPicturesAtRatio(qreal ratio) {
    shownRatio_ = ratio;
    view_->ShowAtRatio(ratio);
}

}  // namespace ovlanta
