#include "ui/kit/session.h"

#include <malloc.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdlib>
#include <string>

namespace ovlanta {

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

void ReturnFreedPictures() {
    // A fixed threshold: the C library would otherwise raise it after the
    // first large block freed, and every picture decoded later would leave
    // its pages in the heap. A small card at 1x is 40 kB and stays below it.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
}

bool InstallQtRussian() {
    // Before the first window: a widget takes the default locale as it is
    // made, and the desktop's may be any.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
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

}  // namespace ovlanta
