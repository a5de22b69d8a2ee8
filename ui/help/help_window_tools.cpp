// The help window's reading tools: page zoom, the index, full-text search,
// find in the page and printing.
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <string>

#include "media/chm_contents.h"
#include "ui/help/help_page.h"
#include "ui/help/help_window.h"
#include "ui/kit/zoom_keys.h"

namespace ovlanta {
namespace {

// The step lambda ignores the current size and always answers 10, so each zoom step moves the page
// by ten percent within kMinZoom and kMaxZoom.
constexpr ZoomScale kPageScale{ChmBrowser::kMinZoom, ChmBrowser::kMaxZoom, [](int) { return 10; }};
// Search reads at most this many pages, each cut at a quarter megabyte:
// a document's contents may name thousands.
constexpr int kMaxSearchPages = 2000;
// The cap is handed to ChmFile::Read in Search, so a huge page costs at most this much text in the
// cache.
constexpr std::size_t kMaxSearchBytes = 256u * 1024;
// Where a fragment's size before scaling is kept.
constexpr int kOriginalPointSize = QTextFormat::UserProperty + 1;
// Both ids lie above QTextFormat::UserProperty, so they cannot clash with Qt's own properties;
// keeping the unscaled size means zooms do not compound: a 12pt fragment at 150% and then 200%
// ends at 24pt, not 36pt.
constexpr int kOriginalPixelSize = QTextFormat::UserProperty + 2;

// The page bytes go through HelpTextToUtf8 first, because fromStdString decodes its input as
// UTF-8.
QString FromHelpText(const std::string& bytes) {
    return QString::fromStdString(HelpTextToUtf8(bytes));
}

// The key for telling pages apart drops fragment and query and lowercases the rest, so
// "chm:/A.htm#top" and "chm:/a.htm" count as one page.
QString PageKey(const QUrl& url) {
    return url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery).toString().toLower();
}

}  // namespace

// The value is clamped first, and an unchanged value returns before the costly rescale; the scroll
// position is kept as a fraction, e.g. value 300 of maximum 1200 gives 0.25, and after the page
// grows to maximum 2400 the bar goes to 600.
void ChmBrowser::SetZoom(int percent) {
    percent = ZoomClamped(percent, kPageScale);
    if (percent == zoom_) return;
    QScrollBar* bar = verticalScrollBar();
    // A page that fits has maximum 0; the check avoids dividing by it.
    const double at = bar->maximum() > 0 ? double(bar->value()) / bar->maximum() : 0.0;
    zoom_ = percent;
    ScalePage();
    bar->setValue(int(at * bar->maximum()));
}

// freshPage_ is cleared before the load; the new page is scaled to the current zoom only if
// something sets it again during QTextBrowser::doSetSource.
void ChmBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
    freshPage_ = false;
    QTextBrowser::doSetSource(name, type);
    if (freshPage_) ScalePage();
}

void ChmBrowser::wheelEvent(QWheelEvent* event) {
    // Qt's own Ctrl+wheel zoom leaves sizes the page's style sheet sets.
    if (TakeCtrlWheel(event, [this](int steps) { emit zoomStep(steps); })) return;
    QTextBrowser::wheelEvent(event);
}

// Every size in the page scaled from the one the page gave: the default
// font for text and headings that size relative to it, and each fragment's
// own point or pixel size.
void ChmBrowser::ScalePage() {
    // The default font is scaled from the widget's font, not from the document's current default,
    // so repeated calls do not compound.
    QTextDocument* doc = document();
    QFont base = font();
    base.setPointSizeF(base.pointSizeF() * zoom_ / 100.0);
    doc->setDefaultFont(base);
    struct Change {
        int from, length;
        QTextCharFormat format;
    };
    // Changes are gathered first and applied after the walk, because setting formats would alter
    // the very fragments the iterators are walking.
    std::vector<Change> changes;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            bool sized = false;
            if (format.hasProperty(QTextFormat::FontPointSize)) {
                if (!format.hasProperty(kOriginalPointSize))
                    format.setProperty(kOriginalPointSize, format.fontPointSize());
                // E.g. a 10pt fragment at zoom 150 becomes 15pt, computed from the stored original
                // each time.
                format.setFontPointSize(format.doubleProperty(kOriginalPointSize) * zoom_ / 100.0);
                sized = true;
            }
            if (format.hasProperty(QTextFormat::FontPixelSize)) {
                if (!format.hasProperty(kOriginalPixelSize))
                    format.setProperty(kOriginalPixelSize,
                                       format.intProperty(QTextFormat::FontPixelSize));
                // Pixel sizes use integer arithmetic with a floor of 1: 11px at 50% gives 5px, and
                // 1px at 50% would be 0, so it stays 1.
                format.setProperty(
                    QTextFormat::FontPixelSize,
                    std::max(1, format.intProperty(kOriginalPixelSize) * zoom_ / 100));
                sized = true;
            }
            // Only fragments with an explicit size are rewritten; the rest follow the default font
            // set above.
            if (sized) changes.push_back({fragment.position(), fragment.length(), format});
        }
    }
    if (changes.empty()) return;
    // Undo is switched off so the rescaling never lands on the undo stack, then set back to
    // whatever it was.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    for (const Change& change : changes) {
        cursor.setPosition(change.from);
        cursor.setPosition(change.from + change.length, QTextCursor::KeepAnchor);
        // setCharFormat replaces the whole format of the selected range, which is why the change
        // carries a full copy of the fragment's format with only the size altered.
        cursor.setCharFormat(change.format);
    }
    doc->setUndoRedoEnabled(undo);
}

void HelpWindow::BuildActions() {
    // Makes one action with a window-wide shortcut and its handler; addAction on the window makes
    // the shortcut work even when the action sits in no menu or toolbar.
    auto add = [this](QAction*& action, const char* name, const QString& text,
                      QList<QKeySequence> keys, auto slot) {
        action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
    };
    add(Find, "Find", QStringLiteral("Найти на странице"), {QKeySequence::Find}, [this] {
        FindBar->show();
        FindField->setFocus();
        FindField->selectAll();
    });
    add(FindNext, "FindNext", QStringLiteral("Найти далее"), {QKeySequence::FindNext},
        [this] { FindInPage(FindField->text(), false); });
    add(FindPrevious, "FindPrevious", QStringLiteral("Найти назад"), {QKeySequence::FindPrevious},
        [this] { FindInPage(FindField->text(), true); });
    // A step count of zero means back to 100 percent; any other count moves from the current zoom
    // through kPageScale.
    auto zoom = [this](int steps) {
        Page->SetZoom(steps == 0 ? 100 : ZoomStepped(Page->Zoom(), steps, kPageScale));
    };
    // The zoom actions come from AddZoomKeys; only their names and texts are set here.
    const ZoomKeys keys = AddZoomKeys(this, this, zoom);
    auto name = [](QAction*& action, QAction* key, const char* objectName, const QString& text) {
        action = key;
        action->setObjectName(QString::fromLatin1(objectName));
        action->setText(text);
    };
    name(ZoomIn, keys.larger, "ZoomIn", QStringLiteral("Крупнее"));
    name(ZoomOut, keys.smaller, "ZoomOut", QStringLiteral("Мельче"));
    name(ZoomReset, keys.normal, "ZoomReset", QStringLiteral("Обычный размер"));
    add(Print, "Print", QStringLiteral("Печать…"), {QKeySequence::Print},
        [this] { ShowPrintDialog(); });
    // Ctrl+wheel on the page goes through the same lambda as the zoom keys.
    connect(Page, &ChmBrowser::zoomStep, this, zoom);
    // Print joins the toolbar only when one named "Navigation" exists; otherwise only its shortcut
    // reaches it.
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("Navigation"))) {
        bar->addSeparator();
        bar->addAction(Print);
    }
}

void HelpWindow::BuildFindBar() {
    FindBar = new QWidget;
    FindBar->setObjectName(QStringLiteral("FindBar"));
    auto* row = new QHBoxLayout(FindBar);
    row->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(QStringLiteral("&Найти:"));
    FindField = new QLineEdit;
    FindField->setObjectName(QStringLiteral("FindField"));
    label->setBuddy(FindField);
    auto* previous = new QToolButton;
    previous->setText(QStringLiteral("Назад"));
    auto* next = new QToolButton;
    next->setText(QStringLiteral("Далее"));
    auto* close = new QToolButton;
    close->setText(QStringLiteral("Закрыть"));
    row->addWidget(label);
    row->addWidget(FindField, 1);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(close);
    connect(FindField, &QLineEdit::returnPressed, this, [this] {
        // Enter searches forward and Shift+Enter backward, read from the modifiers held when the
        // signal arrives.
        FindInPage(FindField->text(), QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    connect(next, &QToolButton::clicked, this, [this] { FindInPage(FindField->text(), false); });
    connect(previous, &QToolButton::clicked, this, [this] { FindInPage(FindField->text(), true); });
    auto hide = [this] {
        FindBar->hide();
        Page->setFocus();
    };
    connect(close, &QToolButton::clicked, this, hide);
    auto* escape = new QAction(FindBar);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape closes the bar only while the focus is inside it, so it does not act on the rest of
    // the window.
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QAction::triggered, this, hide);
    FindBar->addAction(escape);
    FindBar->hide();
}

// Empty text returns false with no message; otherwise it searches from the cursor, and on a miss
// moves to the start (or the end when going backward) and tries exactly once more before reporting
// in the status bar for eight seconds.
bool HelpWindow::FindInPage(const QString& text, bool backward) {
    if (text.isEmpty()) return false;
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (Page->find(text, flags)) return true;
    // Round the page once before giving up.
    QTextCursor wrap(Page->document());
    wrap.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    // The cursor must be set on the browser itself, since QTextBrowser::find starts from the
    // widget's cursor.
    Page->setTextCursor(wrap);
    if (Page->find(text, flags)) return true;
    statusBar()->showMessage(QStringLiteral("«%1» на странице не найдено.").arg(text), 8000);
    return false;
}

void HelpWindow::BuildIndex() {
    std::string name = Page->File().IndexFile();
    // With no index named by the document, e.g. "/x/Help.chm" falls back to "Help.hhk"; when that
    // is unreadable or empty, no tab is made and IndexFilter and Index stay null.
    if (name.empty()) name = QFileInfo(path_).completeBaseName().toStdString() + ".hhk";
    std::string hhk;
    if (!Page->File().Read(name, hhk)) return;
    const std::vector<ContentsEntry> entries = ParseContents(hhk);
    if (entries.empty()) return;
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    IndexFilter = new QLineEdit;
    IndexFilter->setObjectName(QStringLiteral("IndexFilter"));
    IndexFilter->setPlaceholderText(QStringLiteral("Слово для поиска в указателе"));
    IndexFilter->setClearButtonEnabled(true);
    Index = new QListWidget;
    Index->setObjectName(QStringLiteral("Index"));
    column->addWidget(IndexFilter);
    column->addWidget(Index, 1);
    for (const ContentsEntry& entry : entries) {
        auto* item = new QListWidgetItem(
            QString(entry.depth * 4, u' ') + QString::fromStdString(entry.name), Index);
        // An entry without a page stays in the list but carries no address, so the itemActivated
        // handler's validity check leaves it inert.
        if (!entry.local.empty()) {
            const QUrl url = ObjectUrl(QString::fromStdString(entry.local));
            item->setData(Qt::UserRole, url);
            // These addresses also feed SearchPages, after the contents.
            indexPages_.push_back(url);
        }
    }
    Side->insertTab(1, panel, QStringLiteral("&Указатель"));
    connect(IndexFilter, &QLineEdit::textChanged, this, &HelpWindow::FilterIndex);
    // Enter in the filter opens the current visible item by emitting itemActivated, the same path
    // activation in the list takes.
    connect(IndexFilter, &QLineEdit::returnPressed, this, [this] {
        if (QListWidgetItem* item = Index->currentItem(); item && !item->isHidden())
            emit Index->itemActivated(item);
    });
    connect(Index, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const QUrl url = item->data(Qt::UserRole).toUrl();
        if (url.isValid()) Page->setSource(url);
    });
}

// Empty or blank text matches every item, since contains("") is true, so clearing the filter shows
// all; the first shown item becomes current, or none when nothing matches.
void HelpWindow::FilterIndex(const QString& text) {
    const QString wanted = text.trimmed();
    QListWidgetItem* first = nullptr;
    for (int i = 0; i < Index->count(); ++i) {
        QListWidgetItem* item = Index->item(i);
        const bool shown = item->text().contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !first) first = item;
    }
    Index->setCurrentItem(first);
}

void HelpWindow::BuildSearch() {
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    SearchField = new QLineEdit;
    SearchField->setObjectName(QStringLiteral("SearchField"));
    SearchField->setPlaceholderText(QStringLiteral("Слова для поиска по всем страницам"));
    SearchField->setClearButtonEnabled(true);
    SearchResults = new QListWidget;
    SearchResults->setObjectName(QStringLiteral("SearchResults"));
    column->addWidget(SearchField);
    column->addWidget(SearchResults, 1);
    Side->addTab(panel, QStringLiteral("&Поиск"));
    connect(SearchField, &QLineEdit::returnPressed, this, [this] {
        Search(SearchField->text());
        if (SearchResults->count() > 0) SearchResults->setFocus();
    });
    connect(SearchResults, &QListWidget::itemActivated, this, &HelpWindow::OpenSearchResult);
    // The hit is marked once the page is in.
    connect(Page, &QTextBrowser::sourceChanged, this, &HelpWindow::MarkPendingHit);
}

// The cursor goes to the start so the first occurrence is marked; the word goes into FindField so
// Find next continues from it; clearing the pending word keeps later page changes from marking
// again.
void HelpWindow::MarkPendingHit() {
    if (pendingHit_.isEmpty()) return;
    Page->setTextCursor(QTextCursor(Page->document()));
    FindField->setText(pendingHit_);
    Page->find(pendingHit_);
    pendingHit_.clear();
}

// Pages in contents order, then index order; repeats by PageKey are dropped and collection stops
// at kMaxSearchPages, keeping each address's original case.
QStringList HelpWindow::SearchPages() const {
    QStringList pages;
    QSet<QString> seen;
    auto add = [&](const QUrl& url) {
        if (url.isValid() && pages.size() < kMaxSearchPages && !seen.contains(PageKey(url))) {
            seen.insert(PageKey(url));
            pages.push_back(url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery).toString());
        }
    };
    // The iterator walks every item depth-first, collapsed branches included; items without a page
    // give invalid addresses that add skips.
    for (QTreeWidgetItemIterator it(Contents); *it; ++it) add((*it)->data(0, Qt::UserRole).toUrl());
    for (const QUrl& url : indexPages_) add(url);
    return pages;
}

void HelpWindow::Search(const QString& query) {
    SearchResults->clear();
    // Every word must occur, case-insensitively and as a substring anywhere: "print page" matches
    // a page holding "Printing" and "pages".
    const QStringList words = query.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) return;
    for (const QString& page : SearchPages()) {
        auto found = pageText_.find(page);
        if (found == pageText_.end()) {
            std::string bytes;
            QString title, text;
            // For "chm:/a/b.htm" the path read is "/a/b.htm", cut at kMaxSearchBytes.
            if (Page->File().Read(QUrl(page).path().toStdString(), bytes, nullptr,
                                  kMaxSearchBytes)) {
                const QString html = FromHelpText(bytes);
                title = HelpPageTitle(html);
                text = HelpPageText(html);
            }
            // The title first, on a line of its own.
            found = pageText_.emplace(page, title + u'\n' + text).first;
        }
        const QString& text = found->second;
        if (!std::all_of(words.begin(), words.end(), [&](const QString& word) {
                return text.contains(word, Qt::CaseInsensitive);
            }))
            continue;
        // Each cached text holds a newline, so the title is everything before the first one;
        // without a title the path minus its slash, e.g. "a/b.htm", names the result.
        QString title = text.left(text.indexOf(u'\n'));
        if (title.isEmpty()) title = QUrl(page).path().mid(1);
        auto* item = new QListWidgetItem(title, SearchResults);
        item->setData(Qt::UserRole, QUrl(page));
        // Only the first word is kept as the hit to mark on the opened page.
        item->setData(Qt::UserRole + 1, words.first());
    }
    if (SearchResults->count() > 0) {
        // The first result is made current so Enter in the list opens it at once.
        SearchResults->setCurrentRow(0);
        statusBar()->showMessage(QStringLiteral("Найдено страниц: %1").arg(SearchResults->count()),
                                 8000);
    } else {
        statusBar()->showMessage(QStringLiteral("Ни на одной странице этого нет."), 8000);
    }
}

void HelpWindow::OpenSearchResult(QListWidgetItem* item) {
    if (!item) return;
    const QUrl url = item->data(Qt::UserRole).toUrl();
    pendingHit_ = item->data(Qt::UserRole + 1).toString();
    // When the page is already shown, the hit is marked at once instead of reloading; the match
    // ignores fragment and query.
    if (Page->source().adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery) == url) {
        MarkPendingHit();
    } else {
        Page->setSource(url);
    }
    Page->setFocus();
}

void HelpWindow::ShowPrintDialog() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setWindowTitle(QStringLiteral("Печать страницы справки"));
    // Printing happens only when the dialog is accepted.
    if (dialog.exec() == QDialog::Accepted) PrintPage(&printer);
}

void HelpWindow::PrintPage(QPrinter* printer) {
    // A printer without a document name takes the window title.
    if (printer->docName().isEmpty()) printer->setDocName(windowTitle());
    Page->document()->print(printer);
}

}  // namespace ovlanta
