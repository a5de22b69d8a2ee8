#pragma once
// The report of an error that ends a command: a box with the error icon,
// titled with the application title, above the main window. The program goes
// on afterwards.
#include <QString>
#include <exception>

class QWidget;

namespace ovlanta {

class DesktopServices;

// What the report says: the first line, and a smaller second one (for a
// picture, the file's full path).
struct ErrorReportText {
    QString text;
    QString detail;
};

// A picture's failure in Russian, naming the file and the reason; any other
// error by its own message.
ErrorReportText ErrorText(const std::exception& e);

// Shows the report above parent and returns at once, with parent still
// taking input: the command has already ended.
void ReportError(DesktopServices& desktop, QWidget* parent, const std::exception& e);

// Runs one event handler; a PictureError or any other std::exception that
// escapes it is reported and swallowed. Returns false when it was reported.
template <typename Fn>
bool RunReported(DesktopServices& desktop, QWidget* parent, Fn&& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        ReportError(desktop, parent, e);
    }
    return false;
}

}  // namespace ovlanta
