/*
 * Installs one event filter on a window and on its existing menus, so F1 and unmodified Escape are
 * handled in one place for that window. Help runs the window's own handler or, without one, climbs
 * the chain of owning windows to the nearest one carrying a WindowKeys and runs that one's Help.
 */
#include "ui/kit/window_keys.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>
#include <utility>

#include "ui/kit/layout_letters.h"

namespace ovlanta {

WindowKeys::WindowKeys(QWidget* window, OnEscape escape, std::function<void()> help)
    : QObject(window), window_(window), escape_(escape), help_(std::move(help)) {
    setObjectName(QStringLiteral("WindowKeys"));
    // Keys no control took come up to the window; an open menu is a window
    // of its own and gets them itself.
    window->installEventFilter(this);
    // Only menus that exist now get the filter; a menu made after construction is not watched.
    for (QMenu* menu : window->findChildren<QMenu*>()) menu->installEventFilter(this);
    LetRussianLettersWorkInAnyLayout();
}

void WindowKeys::Help() const {
    if (help_) {
        help_();
        return;
    }
    // Each step moves from a window to its parent widget's window, so the climb goes window by
    // window; when none has a WindowKeys, F1 does nothing.
    for (QWidget* owner = window_->parentWidget(); owner; owner = owner->window()->parentWidget()) {
        // Looking only at direct children by name finds the WindowKeys owned by that window
        // itself, not one belonging to a window nested inside it.
        if (const auto* keys = owner->window()->findChild<WindowKeys*>(
                QStringLiteral("WindowKeys"), Qt::FindDirectChildrenOnly)) {
            keys->Help();
            return;
        }
    }
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is ignored; any other modifier, such as Shift+F1 or Ctrl+Escape, lets the
    // key through untouched.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (key->key() == Qt::Key_F1) {
        Help();
        return true;
    }
    const bool closes = escape_ == OnEscape::Close && !qobject_cast<QDialog*>(window_);
    // A key pressed in an open menu arrives with the menu as watched, so Escape there is left to
    // the menu.
    if (key->key() == Qt::Key_Escape && watched == window_ && closes) {
        window_->close();
        return true;
    }
    return false;
}

}  // namespace ovlanta
