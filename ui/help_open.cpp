#include "ui/help_open.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <string>

#include "deckformat/path_lookup.h"
#include "ui/desktop_services.h"
#include "ui/help_window.h"

namespace ovlanta {
namespace {

QHash<QString, QPointer<HelpWindow>>& Windows() {
    static QHash<QString, QPointer<HelpWindow>> windows;
    return windows;
}

QString Key(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

HelpWindow* FindHelpWindow(const QString& path) {
    return Windows().value(Key(path)).data();
}

void OpenHelp(std::string_view deckName, QWidget* owner, DesktopServices& desktop) {
    const QString path = QString::fromStdString(ResolvePath(deckName));
    // The desktop's viewer is looked up each time, so one installed while
    // the program runs counts; when there is none or it fails to start, the
    // program's own window shows the document.
    if (desktop.OpenHelpDocument(QFileInfo(path).absoluteFilePath())) return;
    HelpWindow* window = FindHelpWindow(path);
    if (!window) {
        window = HelpWindow::Create(path, desktop);
        if (!window) return;  // missing or unreadable: no message
        Windows().insert(Key(path), window);
        // A top-level window of its own, so it does not stay above the main
        // window and hide its menu; it still goes when the main window goes.
        if (owner)
            QObject::connect(owner, &QObject::destroyed, window, [window] { delete window; });
    }
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace ovlanta
