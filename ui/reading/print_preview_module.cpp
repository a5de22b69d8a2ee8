// ovlanta-print.so: everything of the program that touches Qt Print Support.
// The program loads it only when someone prints (ui/reading/print_module.h);
// what the preview shows and its keys stay in the program.
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <type_traits>
#include <utility>

#include "ui/reading/print_module.h"

namespace {

// Made before the preview that paints on it and gone after it.
struct OwnPrinter {
    QPrinter ownPrinter{QPrinter::HighResolution};
};

class Preview : private OwnPrinter, public QPrintPreviewDialog {
  public:
    explicit Preview(QWidget* parent) : QPrintPreviewDialog(&ownPrinter, parent) {}
};

}  // namespace

extern "C" __attribute__((visibility("default"))) QDialog* ovlanta_make_print_preview_1(
    const QString& docName, QWidget* parent, ovlanta::PaintPages paint) {
    auto* preview = new Preview(parent);
    preview->printer()->setDocName(docName);
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                     [paint = std::move(paint)](QPrinter* target) { paint(target); });
    return preview;
}

static_assert(std::is_same_v<decltype(&ovlanta_make_print_preview_1), ovlanta::MakePrintPreview>,
              "the entry point differs from the program's idea of it");
