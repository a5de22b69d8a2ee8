#include "ui/error_report.h"

#include <QApplication>

#include "engine/card_view.h"
#include "ui/message_box.h"

namespace ovlanta {

QString ErrorText(const std::exception& e) {
    const QString reason = QString::fromUtf8(e.what());
    if (const auto* picture = dynamic_cast<const PictureError*>(&e)) {
        const QString file = QString::fromStdString(picture->file());
        // The loader's message usually names the resolved file already.
        if (!file.isEmpty() && !reason.contains(file)) return file + QStringLiteral(": ") + reason;
    }
    return reason;
}

void ReportError(QWidget* parent, const QString& text) {
    // Modal, as the platform's report: it runs its own event loop, but only
    // once the command has unwound to its handler, and the main window takes
    // no clicks while it is up, so nothing can enter the spread meanwhile.
    MessageBoxRequest request;
    request.title = QApplication::applicationName();
    request.text = text;
    request.icon = QMessageBox::Critical;
    request.parent = parent;
    request.modal = true;
    request.objectName = QStringLiteral("ErrorReport");
    ShowMessageBox(request);
}

}  // namespace ovlanta
