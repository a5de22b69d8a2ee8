/*
 * Builds the program's windows in a fixed order. The application identity, the Russian Qt
 * translation and the colours are set before any window exists. The main window is then
 * constructed; a ClipOpenError from it becomes a critical box shown through the desktop services
 * and a null result. Once the main window exists, the journal menu is made on its spread menu and
 * handed back to it as keeper, and the About window is created as its child and attached. Last,
 * the main window is shown, centred, raised and activated.
 */
#include "ui/app/startup.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdlib>
#include <string>

#include "deckformat/card_files.h"
#include "ui/journal/journal_menu.h"
#include "ui/kit/app_identity.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/session.h"
#include "ui/kit/window_colours.h"

namespace ovlanta {

QString ClipMissingDetail(const QString& folder) {
    // kClipFile is a string_view, so its length is passed with the data, and the folder is shown
    // with the platform's separators.
    return QStringLiteral(
               "Не удаётся открыть ролик свечи «%1» в папке\n%2\n\n"
               "Программа берёт колоду (карты, толкования, справку и свечу) "
               "из текущей папки: запустите её из папки колоды.")
        .arg(QString::fromLatin1(kClipFile.data(), static_cast<qsizetype>(kClipFile.size())),
             QDir::toNativeSeparators(folder));
}

std::unique_ptr<ProgramWindows> StartProgram(DesktopServices& desktop,
                                             std::chrono::milliseconds stopPause) {
    // Before the first window: the desktop reads the program's name from it.
    SetApplicationIdentity();
    InstallQtRussian();
    ApplyProgramColours();

    auto windows = std::make_unique<ProgramWindows>();
    // Only ClipOpenError is turned into a report here; any other exception from the constructor
    // leaves StartProgram.
    try {
        windows->mainw = std::make_unique<Tmainw>(desktop, stopPause);
    } catch (const ClipOpenError& e) {
        // Started from the wrong folder, the user sees where it looked.
        MessageBoxRequest request;
        request.title = QStringLiteral("Application Error");
        request.text = QString::fromUtf8(e.what());
        // The current folder is shown because the message tells the user that the deck is read
        // from there.
        request.informativeText = ClipMissingDetail(QDir::currentPath());
        request.icon = QMessageBox::Critical;
        request.objectName = QStringLiteral("ApplicationError");
        desktop.ShowMessage(request);
        // The caller takes a null result as "no window" and ends with exit code 1.
        return nullptr;
    }
    // The journal's items go into «Расклад» in front of the reading window's.
    windows->journal = new JournalMenu(*windows->mainw, windows->mainw->SpreadMenu(),
                                       windows->mainw->KeeperPlace());
    // The journal can only be created once the main window exists, because it is built on that
    // window's spread menu and keeper place.
    windows->mainw->SetKeeper(windows->journal);
    windows->wAbout = std::make_unique<TwAbout>(desktop, windows->mainw.get());
    windows->mainw->SetAboutWindow(windows->wAbout.get());

    Tmainw& mainw = *windows->mainw;
    mainw.show();
    mainw.CenterOnScreen();
    mainw.raise();
    // The first activation runs FormActivate.
    mainw.activateWindow();
    return windows;
}

}  // namespace ovlanta
