/*
 * Carries the desktop's requests to the real desktop: message boxes, addresses, and help documents
 * opened in the CHM viewer.
 */
#include <QDesktopServices>
#include <QFile>

#include "ui/chm_viewer.h"
#include "ui/desktop_services.h"

namespace ovlanta {

QPointer<QMessageBox> SystemDesktop::ShowMessage(const MessageBoxRequest& request) {
    return ShowMessageBox(request);
}

bool SystemDesktop::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool SystemDesktop::OpenHelpDocument(const QString& path) {
    return LaunchChmViewer(QFile::encodeName(path).toStdString());
}

}  // namespace ovlanta
