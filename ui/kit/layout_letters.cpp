#include "ui/kit/layout_letters.h"

#include <qpa/qwindowsysteminterface.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <QWindow>
#include <string_view>

namespace ovlanta {
namespace {

// The keys of the US layout and, key for key, the Russian layout's letters.
constexpr std::u16string_view kLatinKeys = u"qwertyuiop[]asdfghjkl;'zxcvbnm,.`";
constexpr std::u16string_view kRussianKeys = u"йцукенгшщзхъфывапролджэячсмитьбюё";
static_assert(kLatinKeys.size() == kRussianKeys.size());

const char* const kFilterName = "RussianLettersInAnyLayout";

// Where a key press goes first: a grabber, an open menu, else the focus.
QWidget* KeyboardTarget() {
    if (QWidget* grabber = QWidget::keyboardGrabber()) return grabber;
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* focus = QApplication::focusWidget()) return focus;
    return QApplication::activeWindow();
}

// A menu or menu bar with an item whose own Alt letter is the Latin one.
bool AnswersToLatin(const QWidget* menus, int latinKey) {
    const QKeySequence latin(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(latinKey)));
    for (const QAction* item : menus->actions())
        if (QKeySequence::mnemonic(item->text()) == latin) return true;
    return false;
}

class RussianLetters : public QObject {
  public:
    explicit RussianLetters(QObject* application) : QObject(application) {
        setObjectName(QString::fromLatin1(kFilterName));
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only a key press that nothing took as a Latin shortcut comes here.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QChar russian = RussianLetterOnKey(key->key());
        if (russian.isNull() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        // Once, where the key lands, not again on its way up to the window.
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != KeyboardTarget()) return false;
        const int russianKey = russian.toUpper().unicode();
        // Menus pick an item by the letter typed, Alt held or not.
        if (qobject_cast<QMenu*>(widget) || qobject_cast<QMenuBar*>(widget)) {
            if (AnswersToLatin(widget, key->key())) return false;
            QKeyEvent typed(QEvent::KeyPress, russianKey, key->modifiers(), QString(russian),
                            key->isAutoRepeat());
            QCoreApplication::sendEvent(widget, &typed);
            return true;
        }
        if (!(key->modifiers() & Qt::AltModifier)) return false;
        // The window's shortcuts, as if the Russian layout had typed the letter.
        QWindow* window = widget->window()->windowHandle();
        return window && QWindowSystemInterface::handleShortcutEvent(window, key->timestamp(),
                                                                     russianKey, key->modifiers(),
                                                                     0, 0, 0, QString(russian));
    }
};

}  // namespace

QChar RussianLetterOnKey(int latinKey) {
    // Qt names these keys by their character, a letter by its upper case.
    if (latinKey <= 0 || latinKey > 0x7f) return {};
    const auto at = kLatinKeys.find(QChar(latinKey).toLower().unicode());
    return at == std::u16string_view::npos ? QChar() : QChar(kRussianKeys[at]);
}

void LetRussianLettersWorkInAnyLayout() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || application->findChild<QObject*>(QString::fromLatin1(kFilterName),
                                                         Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new RussianLetters(application));
}

}  // namespace ovlanta
