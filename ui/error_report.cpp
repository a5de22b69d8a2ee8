#include "ui/error_report.h"

#include <QApplication>
#include <QMessageBox>

#include "engine/card_view.h"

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
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("ErrorReport"));
    box.exec();
}

}  // namespace ovlanta
