#pragma once
// Printing lives in a module of its own, ovlanta-print.so, loaded the first
// time someone prints: Qt Print Support costs every run about 300 kB of
// resident memory, and most runs never print. This header is the whole
// boundary; the module sees nothing else of the program.
#include <QString>
#include <functional>

class QDialog;
class QPagedPaintDevice;
class QWidget;

namespace ovlanta {

// Draws the document on the pages the preview or the printer gives.
using PaintPages = std::function<void(QPagedPaintDevice*)>;

// The module's one entry point: the print preview of a document titled
// docName, not yet shown, owning its printer; paint is called for each
// rendering of the pages. The caller owns the dialog.
using MakePrintPreview = QDialog* (*)(const QString& docName, QWidget* parent, PaintPages paint);
// A new version of the call gets a new name, so a stale module is refused
// rather than called wrong.
inline constexpr char kMakePrintPreviewName[] = "ovlanta_make_print_preview_1";

// The entry point, or why there is none (Russian, to follow «Печать
// недоступна: »). A module once loaded stays loaded.
struct PrintModule {
    MakePrintPreview make = nullptr;
    QString fault;
};
PrintModule LoadPrintModule();

// The module to load instead of looking beside the program and where the
// install puts it; empty for the usual search. For tests, whose programs
// are not where the build puts the module.
void UsePrintModule(const QString& path);

}  // namespace ovlanta
