#pragma once
// The print preview and the export file dialog, for the main window and the
// journal alike.
#include <QString>

class QTextDocument;
class QWidget;

namespace ovlanta {

class DesktopServices;

// The preview with its print button; the document is printed as it stands.
// Without the print module, says why printing is not possible.
void PrintWithPreview(DesktopServices& desktop, const QTextDocument& doc, QWidget* parent);

// Asks for a file (PDF, HTML, text or OpenDocument, by the chosen filter)
// and writes the document there; a failure is reported naming the file and
// the reason. Returns the file written, or empty.
QString ExportWithDialog(DesktopServices& desktop, const QTextDocument& doc,
                         const QString& suggestedName, QWidget* parent);

// The box for a file that could not be written or read.
void ReportFileFault(DesktopServices& desktop, QWidget* parent, const QString& text);

}  // namespace ovlanta
