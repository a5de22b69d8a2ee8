#include "ui/kit/error_report.h"

#include <QFileInfo>

#include "engine/card_view.h"
#include "ui/kit/app_info.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/picture_failure.h"

namespace ovlanta {

ErrorReportText ErrorText(const std::exception& e) {
    const QString reason = QString::fromUtf8(e.what());
    if (const auto* picture = dynamic_cast<const PictureError*>(&e)) {
        const QString file = QString::fromStdString(picture->file());
        if (!file.isEmpty())
            return {PictureFailureText(file, picture->fault()), QFileInfo(file).absoluteFilePath()};
    }
    return {reason, {}};
}

void ReportError(DesktopServices& desktop, QWidget* parent, const std::exception& e) {
    // Not modal: the command has unwound before the box shows, so a click on
    // the window meanwhile starts a new command on a whole spread.
    const ErrorReportText report = ErrorText(e);
    MessageBoxRequest request;
    request.title = kAppTitle;
    request.text = report.text;
    request.informativeText = report.detail;
    request.icon = QMessageBox::Critical;
    request.parent = parent;
    request.modal = false;
    request.objectName = QStringLiteral("ErrorReport");
    desktop.ShowMessage(request);
}

}  // namespace ovlanta
