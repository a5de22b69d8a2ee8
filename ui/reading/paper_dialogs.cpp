/*
 * Runs the reading's print preview and export dialogs, and reports their failures in a modal
 * warning box. Printing loads a print module, builds its preview through the module's factory,
 * then adds a button row and keyboard access before running it modally. Export offers four
 * formats. The format comes from a typed extension, or else from the chosen filter, and the
 * document is then written. Cancelling the export or failing to write returns an empty path.
 */
#include "ui/reading/paper_dialogs.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <array>
#include <memory>
#include <utility>

#include "ui/kit/app_info.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/focus_mark.h"
#include "ui/kit/message_box.h"
#include "ui/kit/window_keys.h"
#include "ui/kit/window_place.h"
#include "ui/kit/zoom_keys.h"
#include "ui/reading/print_module.h"
#include "ui/reading/reading_export.h"

namespace ovlanta {
namespace {

// A button of the preview's toolbar, by the words Qt gives its item (in
// any language).
QToolButton* PreviewButton(const QDialog& preview, const char* qtWords) {
    // The English words go through Qt's own translation context, so the match holds in whatever
    // language Qt shows; when no text matches, nullptr is returned and callers skip that button.
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", qtWords);
    for (QToolButton* button : preview.findChildren<QToolButton*>())
        if (button->defaultAction() && button->defaultAction()->text() == text) return button;
    return nullptr;
}

// Every item of the preview from the keyboard: Tab through its toolbar with
// the focus marked, and keys for what a reader does most, each shown in its
// button's tip.
void OpenToTheKeyboard(QDialog& preview) {
    // TabFocus puts the buttons in the Tab chain without letting a mouse click take the focus.
    for (QToolButton* button : preview.findChildren<QToolButton*>())
        button->setFocusPolicy(Qt::TabFocus);
    new FocusMark(&preview);
    new WindowKeys(&preview, OnEscape::Close);
    // Appends the key, in the platform's own notation, to the item's tip, giving "text (key)".
    auto tell = [](QToolButton* button, const QKeySequence& key) {
        QAction* item = button->defaultAction();
        item->setToolTip(
            QStringLiteral("%1 (%2)").arg(item->text(), key.toString(QKeySequence::NativeText)));
    };
    // The text size keys of every window. The preview zooms on its buttons'
    // clicks, not on their items.
    const std::array<QToolButton*, 3> zoom{PreviewButton(preview, "Zoom out"),
                                           PreviewButton(preview, "Fit page"),
                                           PreviewButton(preview, "Zoom in")};
    const ZoomKeys keys = AddZoomKeys(&preview, &preview, [zoom](int steps) {
        // A negative step zooms out, zero fits the page and a positive step zooms in; a button
        // that was not found is ignored.
        QToolButton* button = steps < 0 ? zoom[0] : steps == 0 ? zoom[1] : zoom[2];
        if (button) button->click();
    });
    // The order matches zoom, so the index pairs out with smaller, fit with normal and in with
    // larger.
    const std::array<QAction*, 3> zoomKeys{keys.smaller, keys.normal, keys.larger};
    for (std::size_t i = 0; i < zoom.size(); ++i)
        if (zoom.at(i)) tell(zoom.at(i), zoomKeys.at(i)->shortcut());
    const std::array<std::pair<const char*, QKeySequence>, 5> items{{
        {"Next page", QKeySequence(Qt::Key_PageDown)},
        {"Previous page", QKeySequence(Qt::Key_PageUp)},
        {"First page", QKeySequence(Qt::CTRL | Qt::Key_Home)},
        {"Last page", QKeySequence(Qt::CTRL | Qt::Key_End)},
        {"Print", QKeySequence(QKeySequence::Print)},
    }};
    // A toolbar item that is not found gets no shortcut and no tip.
    for (const auto& [words, key] : items) {
        if (QToolButton* button = PreviewButton(preview, words)) {
            button->defaultAction()->setShortcut(key);
            tell(button, key);
        }
    }
}

// «Печать…» and «Закрыть» under the page, where a narrow window's toolbar
// cannot put them out of sight behind its » menu.
void AddButtonRow(QDialog& preview) {
    auto* layout = qobject_cast<QBoxLayout*>(preview.layout());
    QToolButton* print = PreviewButton(preview, "Print");
    // The row is added only to a box layout, and only when the preview's Print button exists to
    // trigger.
    if (!layout || !print) return;
    auto* row = new QDialogButtonBox(&preview);
    row->setObjectName(QStringLiteral("previewButtons"));
    // The left margin is used for the sides and the bottom; with no top margin the row sits right
    // under the page.
    const int margin = preview.style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    row->setContentsMargins(margin, 0, margin, margin);
    QPushButton* printButton =
        row->addButton(QStringLiteral("&Печать…"), QDialogButtonBox::ActionRole);
    printButton->setObjectName(QStringLiteral("previewPrint"));
    QPushButton* close = row->addButton(QStringLiteral("&Закрыть"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("previewClose"));
    // Enter belongs to the page number field, not to a default button.
    for (QPushButton* button : {printButton, close}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // Triggers the toolbar's own Print action, so both ways of printing run the same code.
    QObject::connect(printButton, &QPushButton::clicked, print->defaultAction(), &QAction::trigger);
    QObject::connect(close, &QPushButton::clicked, &preview, &QDialog::reject);
    layout->addWidget(row);
}

}  // namespace

void PrintWithPreview(DesktopServices& desktop, const QTextDocument& doc, QWidget* parent) {
    const PrintModule module = LoadPrintModule();
    // With no factory, printing is unavailable and the module's fault text is shown instead.
    if (!module.make) {
        ReportFileFault(desktop, parent,
                        QStringLiteral("Печать недоступна: %1.").arg(module.fault));
        return;
    }
    // The lambda holds doc by reference; this holds because exec runs inside this call and the
    // unique_ptr deletes the preview before it returns.
    const std::unique_ptr<QDialog> preview(
        module.make(doc.metaInformation(QTextDocument::DocumentTitle), parent,
                    [&doc](QPagedPaintDevice* device) { PrintDocument(doc, device); }));
    preview->setObjectName(QStringLiteral("printPreview"));
    preview->setWindowTitle(QStringLiteral("Печать"));
    KeepWindowPlace(preview.get(), QStringLiteral("printPreview"));
    AddButtonRow(*preview);
    OpenToTheKeyboard(*preview);
    preview->exec();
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
    // These filter strings are matched back against selectedNameFilter below, so each must stay
    // identical in both uses.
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
    // The suggested name carries .pdf, matching the first filter, which is the default format.
    dialog.selectFile(suggestedName + QStringLiteral(".pdf"));
    new WindowKeys(&dialog, OnEscape::Close);
    // Cancelling, or accepting with no file, writes nothing and returns an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};

    QString path = dialog.selectedFiles().constFirst();
    ExportFormat format = ExportFormat::Pdf;
    // If no filter matches, the format stays PDF.
    for (const Kind& k : kinds)
        if (k.filter == dialog.selectedNameFilter()) format = k.format;
    // A name typed with a known extension wins over the filter left as it was.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // For example, "notes.txt" typed under the PDF filter is written as text, while "notes.doc"
    // under that filter gets a dot and the PDF extension appended.
    if (suffix == QLatin1String("pdf") || suffix == QLatin1String("html") ||
        suffix == QLatin1String("htm") || suffix == QLatin1String("txt") ||
        suffix == QLatin1String("odt")) {
        format = FormatOfName(path);
    } else {
        path += QLatin1Char('.') + ExtensionOf(format);
    }
    QString reason;
    // On failure a modal warning names the path and the reason, and the empty return matches a
    // cancel.
    if (!ExportDocument(doc, format, path, reason)) {
        ReportFileFault(desktop, parent,
                        QStringLiteral("Не удалось записать файл «%1»: %2.").arg(path, reason));
        return {};
    }
    // The path actually written, including any appended extension.
    return path;
}

}  // namespace ovlanta
