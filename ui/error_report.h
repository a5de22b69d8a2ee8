#pragma once
// The report of an error that ends a command: a box with the error icon,
// titled with the application title. The program goes on afterwards.
#include <QString>

class QWidget;

namespace ovlanta {

void ReportError(QWidget* parent, const QString& text);

// Runs one event handler; a PictureError or any other std::exception that
// escapes it is reported and swallowed. Returns false when it was reported.
template <typename Fn>
bool RunReported(QWidget* parent, Fn&& handler);

// Message for an exception caught at a handler's boundary.
QString ErrorText(const std::exception& e);

}  // namespace ovlanta

#include <exception>

template <typename Fn>
bool ovlanta::RunReported(QWidget* parent, Fn&& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        ReportError(parent, ErrorText(e));
    }
    return false;
}
