#include "ui/reading/reading_export.h"

#include <QtGui/private/qzipreader_p.h>
#include <QtGui/private/qzipwriter_p.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextFrame>
#include <QTextLayout>
#include <QUrl>
#include <memory>
#include <vector>

#include "ui/kit/window_fonts.h"
#include "ui/reading/reading_sheet.h"

Q_GUI_EXPORT int qt_defaultDpiX();
Q_GUI_EXPORT int qt_defaultDpiY();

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

// The page a point of a laid-out document lies on.
int PageOf(qreal y, qreal pageHeight) {
    return static_cast<int>(y / pageHeight);
}

// True when some heading of doc, laid out on the device's pages as print()
// lays it out, ends a page while the text after it starts the next one;
// that heading then starts its page instead.
bool BreakBeforeLoneHeading(QTextDocument& doc, QPagedPaintDevice* device) {
    std::unique_ptr<QTextDocument> laid(doc.clone());
    QAbstractTextDocumentLayout* layout = laid->documentLayout();
    layout->setPaintDevice(device);
    // The margins and page print() gives a document without pages of its own.
    const int horizontal = int((2 / 2.54) * qt_defaultDpiX());
    const int vertical = int((2 / 2.54) * qt_defaultDpiY());
    QTextFrameFormat frame = laid->rootFrame()->frameFormat();
    frame.setLeftMargin(horizontal);
    frame.setRightMargin(horizontal);
    frame.setTopMargin(vertical);
    frame.setBottomMargin(vertical);
    laid->rootFrame()->setFrameFormat(frame);
    laid->setPageSize(QSizeF(device->width(), device->height()));
    const qreal page = laid->pageSize().height();
    (void)layout->documentSize();
    QTextBlock mine = doc.firstBlock();
    for (QTextBlock block = laid->firstBlock(); block.isValid() && block.next().isValid();
         block = block.next(), mine = mine.next()) {
        // A heading that already starts its page can go no further.
        if (block.blockFormat().headingLevel() == 0 ||
            (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            continue;
        const QTextLayout* own = block.layout();
        const QTextLayout* next = block.next().layout();
        if (own->lineCount() == 0 || next->lineCount() == 0) continue;
        const QTextLine last = own->lineAt(own->lineCount() - 1);
        const QTextLine first = next->lineAt(0);
        const int headingPage = PageOf(own->position().y() + last.y(), page);
        const int textPage = PageOf(next->position().y() + first.y() + first.height() - 1, page);
        if (headingPage == textPage) continue;
        QTextCursor cursor(mine);
        QTextBlockFormat format;
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.mergeBlockFormat(format);
        return true;
    }
    return false;
}

void PrintPaged(const QTextDocument& doc, QPagedPaintDevice* device) {
    std::unique_ptr<QTextDocument> paged(doc.clone());
    // print() keeps a printer's own margins and gives one without any 2 cm.
    QMarginsF margins = device->pageLayout().margins(QPageLayout::Millimeter);
    if (margins.isNull()) {
        margins = QMarginsF(20, 20, 20, 20);
        device->setPageMargins(margins, QPageLayout::Millimeter);
    }
    // Each pass moves one heading on; a heading already at a page's top stays.
    while (BreakBeforeLoneHeading(*paged, device)) {
    }
    paged->print(device);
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
    PrintPaged(doc, &writer);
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
    // The page's own face where the desktop has it, else any sans-serif
    // one: a bare family name a browser does not know falls back to serif.
    static const QRegularExpression face(QStringLiteral("font-family:'[^']*'"));
    const QRegularExpressionMatch found = face.match(html);
    if (found.hasMatch())
        html.replace(found.capturedStart(), found.capturedLength(),
                     QStringLiteral("font-family:'%1', 'Liberation Sans', Arial, sans-serif")
                         .arg(WindowFont().family()));
    return html.toUtf8();
}

// Qt writes every block as a paragraph, headings too; a word processor's
// outline and its heading styles need them as headings. Qt writes one
// <text:p> per block in the document's order, so the n-th paragraph is the
// n-th block; where the count differs the file is left as Qt wrote it.
QByteArray WithRealHeadings(const QByteArray& odt, const QTextDocument& doc) {
    std::vector<int> levels;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        levels.push_back(block.blockFormat().headingLevel());
    QBuffer in(const_cast<QByteArray*>(&odt));
    in.open(QIODevice::ReadOnly);
    QZipReader reader(&in);
    const QList<QZipReader::FileInfo> files = reader.fileInfoList();
    const QString content = QString::fromUtf8(reader.fileData(QStringLiteral("content.xml")));
    static const QRegularExpression paragraph(
        QStringLiteral("<text:p\\b([^>]*?)(?:/>|>(.*?)</text:p>)"),
        QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype from = 0;
    std::size_t n = 0;
    for (auto it = paragraph.globalMatch(content); it.hasNext(); ++n) {
        const QRegularExpressionMatch m = it.next();
        if (n >= levels.size()) return odt;
        out += QStringView(content).mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        if (levels[n] == 0) {
            out += m.captured(0);
            continue;
        }
        out += QStringLiteral("<text:h%1 text:outline-level=\"%2\">%3</text:h>")
                   .arg(m.captured(1))
                   .arg(levels[n])
                   .arg(m.captured(2));
    }
    if (n != levels.size()) return odt;
    out += QStringView(content).mid(from);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QZipWriter writer(&buffer);
    for (const QZipReader::FileInfo& file : files) {
        if (!file.isFile) continue;
        // The mimetype comes first and stored, so the type is read from the bytes.
        writer.setCompressionPolicy(file.filePath == QLatin1String("mimetype")
                                        ? QZipWriter::NeverCompress
                                        : QZipWriter::AlwaysCompress);
        writer.addFile(file.filePath, file.filePath == QLatin1String("content.xml")
                                          ? out.toUtf8()
                                          : reader.fileData(file.filePath));
    }
    writer.close();
    return writer.status() == QZipWriter::NoError ? bytes : odt;
}

QByteArray OdtBytes(const QTextDocument& doc) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&buffer, "odf");
    if (!writer.write(&doc)) return {};
    return WithRealHeadings(bytes, doc);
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

void PrintDocument(const QTextDocument& doc, QPagedPaintDevice* device) {
    PrintPaged(doc, device);
}

}  // namespace ovlanta
