#include "ui/startup.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdlib>
#include <string>

#include "deckformat/card_files.h"
#include "ui/app_identity.h"
#include "ui/desktop_services.h"
#include "ui/window_colours.h"

namespace ovlanta {

QString ClipMissingDetail(const QString& folder) {
    return QStringLiteral(
               "Не удаётся открыть ролик свечи «%1» в папке\n%2\n\n"
               "Программа берёт колоду (карты, толкования, справку и свечу) "
               "из текущей папки: запустите её из папки колоды.")
        .arg(QString::fromLatin1(kClipFile.data(), static_cast<qsizetype>(kClipFile.size())),
             QDir::toNativeSeparators(folder));
}

void AvoidSessionBusAutolaunch() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return;
    // The bus a desktop session runs, found by the library without an address.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat info {};
        const std::string socket = std::string(runtime) + "/bus";
        if (::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) return;
    }
    // Not a socket, so a connection fails at once; an unset address would
    // make the library run dbus-launch instead.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", 1);
}

bool InstallQtRussian() {
    static bool installed = false;
    if (installed) return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    installed = QCoreApplication::installTranslator(translator);
    return installed;
}

std::unique_ptr<ProgramWindows> StartProgram(DesktopServices& desktop,
                                             std::chrono::milliseconds stopPause) {
    // Before the first window: the desktop reads the program's name from it.
    SetApplicationIdentity();
    InstallQtRussian();
    ApplyProgramColours();

    auto windows = std::make_unique<ProgramWindows>();
    try {
        windows->mainw = std::make_unique<Tmainw>(desktop, stopPause);
    } catch (const ClipOpenError& e) {
        // Started from the wrong folder, the user sees where it looked.
        MessageBoxRequest request;
        request.title = QStringLiteral("Application Error");
        request.text = QString::fromUtf8(e.what());
        request.informativeText = ClipMissingDetail(QDir::currentPath());
        request.icon = QMessageBox::Critical;
        request.objectName = QStringLiteral("ApplicationError");
        desktop.ShowMessage(request);
        return nullptr;
    }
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
