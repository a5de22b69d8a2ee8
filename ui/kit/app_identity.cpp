#include "ui/kit/app_identity.h"

#include <QGuiApplication>

namespace ovlanta {

QIcon ProgramIcon() {
    QIcon icon;
    for (const char* file : {":/ovlanta/icons/ovlanta-64.png", ":/ovlanta/icons/ovlanta-128.png"})
        icon.addFile(QString::fromLatin1(file));
    return icon;
}

void SetApplicationIdentity() {
    // The application name is the WM_CLASS class; the title stays on the
    // windows and the error reports (kAppTitle), as the desktop would append
    // a display name to every caption.
    QCoreApplication::setApplicationName(QString::fromLatin1(kDesktopName));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopName));
    QGuiApplication::setWindowIcon(ProgramIcon());
}

}  // namespace ovlanta
