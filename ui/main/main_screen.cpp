// The main window following the screen it is on: moved to a screen of
// another device pixel ratio, or its screen's scale changed, it shows its
// pictures again at the new ratio; on a screen too short for the table (a
// small laptop at 125 %) its client area scrolls.
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "ui/main/Main.h"

namespace ovlanta {

bool Tmainw::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
        // Sent to the window when it has moved to another screen.
        case QEvent::ScreenChangeInternal:
            WatchScreen(screen());
            FollowPixelRatio();
            QMetaObject::invokeMethod(this, &Tmainw::FitScreen, Qt::QueuedConnection);
            break;
        // The window manager's frame is known only once the window is up.
        case QEvent::Show:
            QMetaObject::invokeMethod(this, &Tmainw::FitScreen, Qt::QueuedConnection);
            break;
        default:
            break;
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
    screenDpi_[2] = connect(screen, &QScreen::availableGeometryChanged, this, &Tmainw::FitScreen,
                            Qt::QueuedConnection);
}

void Tmainw::FollowPixelRatio() {
    if (devicePixelRatio() != shownRatio_) ShowPicturesAtRatio(devicePixelRatio());
}

void Tmainw::ShowPicturesAtRatio(qreal ratio) {
    shownRatio_ = ratio;
    view_->ShowAtRatio(ratio);
}

void Tmainw::FitScreen() {
    // During a move the screen under the window's middle is the one it goes to.
    const QScreen* where = QGuiApplication::screenAt(frameGeometry().center());
    if (!where) where = screen();
    if (!where || !Client) return;
    const int frame = FrameHeight();
    const QRect desktop = where->availableGeometry();
    const int room = desktop.height() - frame - menuBar()->sizeHint().height();
    const bool scroll = room < kClientHeight;
    if (!scroll && !clientScroll_) return;
    if (scroll && clientScroll_ && clientScroll_->height() == room) return;

    QWidget* focused = focusWidget();
    if (scroll && !clientScroll_) {
        clientScroll_ = new QScrollArea;
        clientScroll_->setObjectName(QStringLiteral("ClientScroll"));
        clientScroll_->setFrameShape(QFrame::NoFrame);
        clientScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        clientScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        clientScroll_->setFocusPolicy(Qt::NoFocus);
        takeCentralWidget();
        clientScroll_->setWidget(Client);
        setCentralWidget(clientScroll_);
        connect(qApp, &QApplication::focusChanged, clientScroll_,
                [this](QWidget*, QWidget* now) { ShowFocused(now); });
    } else if (!scroll) {
        clientScroll_->takeWidget();
        setCentralWidget(Client);  // deletes the scroll area
        clientScroll_ = nullptr;
    }
    if (clientScroll_) {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                             clientScroll_->verticalScrollBar());
        clientScroll_->setFixedSize(kClientWidth + bar, room);
    }
    // Reparented widgets are shown by the layout only later; the size is
    // wanted now, so that windows opened over this one find it in place.
    Client->show();
    centralWidget()->show();
    if (focused) focused->setFocus();
    layout()->activate();
    adjustSize();
    // Grown taller than the screen's free area, pulled back onto it.
    if (scroll && isVisible()) {
        QRect placed = frameGeometry();
        if (placed.bottom() > desktop.bottom()) placed.moveBottom(desktop.bottom());
        if (placed.top() < desktop.top()) placed.moveTop(desktop.top());
        if (placed.topLeft() != frameGeometry().topLeft()) move(placed.topLeft());
    }
    ShowFocused(focusWidget());
}

int Tmainw::FrameHeight() const {
    const int frame = frameGeometry().height() - geometry().height();
    // Until the window manager has framed the window, a title bar's height.
    return frame > 0 ? frame : style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

void Tmainw::ShowFocused(QWidget* now) {
    if (clientScroll_ && now && Client->isAncestorOf(now))
        clientScroll_->ensureWidgetVisible(now, 0, 0);
}

}  // namespace ovlanta
