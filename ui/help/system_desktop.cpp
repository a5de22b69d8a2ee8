/*
 * Passes each desktop request straight to Qt's message boxes, QDesktopServices or the CHM
 * launcher; the only state it keeps is the manager of the program's own viewer processes, made on
 * first use.
 */
#include "ui/help/system_desktop.h"

#include <QDesktopServices>
#include <QFile>

#include "ui/help/chm_viewer.h"
#include "ui/help/help_processes.h"

namespace ovlanta {

SystemDesktop::SystemDesktop() = default;

SystemDesktop::~SystemDesktop() = default;

QPointer<QMessageBox> SystemDesktop::ShowMessage(const MessageBoxRequest& request) {
    return ShowMessageBox(request);
}

bool SystemDesktop::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool SystemDesktop::OpenHelpDocument(const QString& path) {
    // QFile::encodeName hands the launcher the file system's byte form of the name rather than its
    // Unicode text.
    return LaunchChmViewer(QFile::encodeName(path).toStdString());
}

void SystemDesktop::ShowHelpViewer(const QString& path, QWidget* owner) {
    // Made on the first call and kept after it, so every later document goes through the same
    // HelpProcesses.
    if (!viewers_) viewers_ = std::make_unique<HelpProcesses>(HelpViewerProgram(), *this);
    viewers_->Show(path, owner);
}

}  // namespace ovlanta
