#include "ui/reading/reading_export.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QUrl>

#include "ui/reading/reading_sheet.h"

namespace ovlanta {
namespace {

QString WriteReason(const QFileDevice& file, const QString& path) {
    const QFileInfo where(QFileInfo(path).absolutePath());
    if (QFileInfo(path).isDir()) return QStringLiteral("на этом месте папка, а не файл");
    if (!where.exists()) return QStringLiteral("папки «%1» нет").arg(where.filePath());
    if (!where.isWritable())
        return QStringLiteral("нет права записи в папку «%1»").arg(where.filePath());
    switch (file.error()) {
        case QFileDevice::ResourceError:
            return QStringLiteral("на диске нет места");
        case QFileDevice::PermissionsError:
            return QStringLiteral("нет права записи");
        default:
            return QStringLiteral("файл не удалось записать (%1)").arg(file.errorString());
    }
}

QByteArray PdfBytes(const QTextDocument& doc) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Ovlanta"));
    writer.setTitle(doc.metaInformation(QTextDocument::DocumentTitle));
    doc.print(&writer);
    return bytes;
}

QByteArray HtmlBytes(const QTextDocument& doc) {
    // The pictures go into the page itself, so the one file is the whole export.
    QString html = doc.toHtml();
    for (std::size_t n = 0;; ++n) {
        // Only a picture's own tag holds its quoted name: text in the page is escaped.
        const QString tag = QStringLiteral("src=\"%1\"").arg(SpreadPictureName(n));
        if (!html.contains(tag)) break;
        const QImage picture =
            doc.resource(QTextDocument::ImageResource, QUrl(SpreadPictureName(n))).value<QImage>();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        html.replace(tag, QStringLiteral("src=\"data:image/png;base64,%1\"")
                              .arg(QString::fromLatin1(png.toBase64())));
    }
    return html.toUtf8();
}

QByteArray OdtBytes(const QTextDocument& doc) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&buffer, "odf");
    if (!writer.write(&doc)) return {};
    return bytes;
}

}  // namespace

ExportFormat FormatOfName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ExportFormat::Html;
    if (suffix == QLatin1String("txt")) return ExportFormat::Text;
    if (suffix == QLatin1String("odt")) return ExportFormat::Odt;
    return ExportFormat::Pdf;
}

QString ExtensionOf(ExportFormat format) {
    switch (format) {
        case ExportFormat::Html:
            return QStringLiteral("html");
        case ExportFormat::Text:
            return QStringLiteral("txt");
        case ExportFormat::Odt:
            return QStringLiteral("odt");
        case ExportFormat::Pdf:
            break;
    }
    return QStringLiteral("pdf");
}

QString DocumentText(const QTextDocument& doc) {
    QString text = doc.toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    return text;
}

bool ExportDocument(const QTextDocument& doc, ExportFormat format, const QString& path,
                    QString& reason) {
    QByteArray bytes;
    switch (format) {
        case ExportFormat::Pdf:
            bytes = PdfBytes(doc);
            break;
        case ExportFormat::Html:
            bytes = HtmlBytes(doc);
            break;
        case ExportFormat::Text:
            bytes = DocumentText(doc).toUtf8();
            break;
        case ExportFormat::Odt:
            bytes = OdtBytes(doc);
            break;
    }
    if (bytes.isEmpty()) {
        reason = QStringLiteral("документ не удалось составить");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        reason = WriteReason(file, path);
        file.cancelWriting();
        return false;
    }
    return true;
}

void PrintDocument(const QTextDocument& doc, QPrinter* printer) {
    doc.print(printer);
}

}  // namespace ovlanta
