#include "ui/reading/paper_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <array>

#include "ui/kit/app_info.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/message_box.h"
#include "ui/kit/window_place.h"
#include "ui/reading/reading_export.h"

namespace ovlanta {

void PrintWithPreview(const QTextDocument& doc, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(doc.metaInformation(QTextDocument::DocumentTitle));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(QStringLiteral("Печать"));
    KeepWindowPlace(&preview, QStringLiteral("printPreview"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&doc](QPrinter* target) { PrintDocument(doc, target); });
    preview.exec();
}

void ReportFileFault(DesktopServices& desktop, QWidget* parent, const QString& text) {
    MessageBoxRequest box;
    box.title = kAppTitle;
    box.text = text;
    box.icon = QMessageBox::Warning;
    box.parent = parent;
    box.modal = true;
    box.objectName = QStringLiteral("fileFault");
    desktop.ShowMessage(box);
}

QString ExportWithDialog(DesktopServices& desktop, const QTextDocument& doc,
                         const QString& suggestedName, QWidget* parent) {
    struct Kind {
        ExportFormat format;
        QString filter;
    };
    const std::array<Kind, 4> kinds{{
        {ExportFormat::Pdf, QStringLiteral("PDF (*.pdf)")},
        {ExportFormat::Html, QStringLiteral("Страница HTML (*.html *.htm)")},
        {ExportFormat::Text, QStringLiteral("Текст UTF-8 (*.txt)")},
        {ExportFormat::Odt, QStringLiteral("Документ OpenDocument (*.odt)")},
    }};
    QFileDialog dialog(parent, QStringLiteral("Экспорт"));
    dialog.setObjectName(QStringLiteral("exportDialog"));
    KeepWindowPlace(&dialog, dialog.objectName());
    // The same dialog on every desktop, so it is the program's own and testable.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const Kind& k : kinds) filters << k.filter;
    dialog.setNameFilters(filters);
    dialog.setDirectory(QDir::home());
    dialog.selectFile(suggestedName + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};

    QString path = dialog.selectedFiles().constFirst();
    ExportFormat format = ExportFormat::Pdf;
    for (const Kind& k : kinds)
        if (k.filter == dialog.selectedNameFilter()) format = k.format;
    // A name typed with a known extension wins over the filter left as it was.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf") || suffix == QLatin1String("html") ||
        suffix == QLatin1String("htm") || suffix == QLatin1String("txt") ||
        suffix == QLatin1String("odt")) {
        format = FormatOfName(path);
    } else {
        path += QLatin1Char('.') + ExtensionOf(format);
    }
    QString reason;
    if (!ExportDocument(doc, format, path, reason)) {
        ReportFileFault(desktop, parent,
                        QStringLiteral("Не удалось записать файл «%1»: %2.").arg(path, reason));
        return {};
    }
    return path;
}

}  // namespace ovlanta
