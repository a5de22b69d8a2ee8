#pragma once
// Writing a reading's document to a file, and printing it.
#include <QString>

class QPagedPaintDevice;
class QTextDocument;

namespace ovlanta {

enum class ExportFormat { Pdf, Html, Text, Odt };

// The format a file name's extension asks for; Pdf when it names none of them.
ExportFormat FormatOfName(const QString& path);
QString ExtensionOf(ExportFormat format);

// Writes the document whole or not at all: a file already at path is
// replaced only once the new one is complete. HTML is one file with the
// pictures inside; text is UTF-8. On failure returns false and puts a
// Russian reason (without the file name) in reason.
bool ExportDocument(const QTextDocument& doc, ExportFormat format, const QString& path,
                    QString& reason);

// The document on the pages of a printer (or a preview of one) or a PDF writer.
void PrintDocument(const QTextDocument& doc, QPagedPaintDevice* device);

// The document as plain text: the picture left out, lines by LF.
QString DocumentText(const QTextDocument& doc);

}  // namespace ovlanta
