#include "ui/help_open.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <string>
#include <utility>

#include "deckformat/path_lookup.h"
#include "ui/chm_app_lookup.h"
#include "ui/help_window.h"
#include "ui/shell_open.h"

namespace ovlanta {
namespace {

ChmAppCheck& Check() {
    static ChmAppCheck check;
    return check;
}

bool DesktopOpensChm() {
    if (Check()) return Check()();
    // Looked up each time, so a viewer installed while the program runs counts.
    return DesktopHasChmApplication(XdgFoldersFromEnvironment());
}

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

ChmAppCheck SetChmAppCheck(ChmAppCheck check) {
    return std::exchange(Check(), std::move(check));
}

HelpWindow* FindHelpWindow(const QString& path) {
    return Windows().value(Key(path)).data();
}

void OpenHelp(std::string_view deckName, QWidget* owner) {
    if (DesktopOpensChm()) {
        OpenDocument(deckName);
        return;
    }
    const QString path = QString::fromStdString(ResolvePath(deckName));
    HelpWindow* window = FindHelpWindow(path);
    if (!window) {
        window = HelpWindow::Create(path);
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
