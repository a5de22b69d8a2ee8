/*
 * Shows a compiled HTML help document in a window with a contents tree and a navigation toolbar.
 * ChmBrowser is a QTextBrowser that takes pages, style sheets and pictures from the document
 * itself through chm: URLs. A URL without a host means this document, and a host names another of
 * the deck's help documents, opened from the same folder on first use. HelpWindow::Create opens
 * the file, and the window builds its panels and picks a start page. Clicked links go to
 * FollowLink, which lets ClassifyHelpLink choose between showing the page, handing it to the
 * browser and refusing it. A page change marks its contents entry, and choosing an entry shows its
 * page.
 */
#include "ui/help/help_window.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "deckformat/card_files.h"
#include "media/chm_contents.h"
#include "ui/help/help_page.h"
#include "ui/kit/desktop_services.h"
#include "ui/kit/window_keys.h"

namespace ovlanta {
namespace {

const QString kScheme = QStringLiteral("chm");

// The documents a help page may lead to, all in one folder, by their bare names.
const QStringList kSiblingDocuments = [] {
    QStringList names;
    // Names are lowercased here and wherever they are compared, so a link or a file on disk may
    // spell a document in any case.
    for (std::string_view document : kHelpDocuments)
        names.append(QString::fromUtf8(BaseName(document)).toLower());
    return names;
}();

QString FromHelpText(const std::string& bytes) {
    return QString::fromStdString(HelpTextToUtf8(bytes));
}

// The query goes too, so every anchor of one page compares equal to the page itself.
QUrl WithoutFragment(const QUrl& url) {
    return url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery);
}

}  // namespace

ChmBrowser::ChmBrowser(std::unique_ptr<ChmFile> file, const QString& path, QWidget* parent)
    : QTextBrowser(parent),
      file_(std::move(file)),
      folder_(QFileInfo(path).absolutePath()),
      ownName_(QFileInfo(path).fileName().toLower()) {}

ChmBrowser::~ChmBrowser() = default;

QUrl ChmBrowser::SiblingUrl(const QString& document, const QString& page) const {
    const QString name = document.trimmed().toLower();
    if (name != ownName_ && !kSiblingDocuments.contains(name)) return {};
    QUrl url = HelpWindow::ObjectUrl(page);
    if (name != ownName_) url.setHost(name);
    return url;
}

ChmFile* ChmBrowser::FileFor(const QUrl& url) {
    if (url.scheme() != kScheme) return nullptr;
    const QString host = url.host().toLower();
    // An empty host is how ObjectUrl leaves this document's own pages.
    if (host.isEmpty() || host == ownName_) return file_.get();
    // Only the four documents of the deck's Help folder, by their bare names.
    if (!kSiblingDocuments.contains(host)) return nullptr;
    auto found = siblings_.find(host);
    if (found == siblings_.end()) {
        QString path;
        // The folder's listing is matched case-insensitively, since the file on disk may be named
        // in any case.
        for (const QString& entry : QDir(folder_).entryList(QDir::Files))
            if (entry.toLower() == host) path = folder_ + QLatin1Char('/') + entry;
        std::string error;
        // A missing or unreadable sibling is cached as null as well, so the folder is not listed
        // again for each link to it.
        found =
            siblings_
                .emplace(host, path.isEmpty() ? nullptr : ChmFile::Open(path.toStdString(), error))
                .first;
    }
    return found->second.get();
}

QVariant ChmBrowser::loadResource(int type, const QUrl& name) {
    QUrl url = name;
    // Pictures and style sheets resolve against the page being loaded, which page_ names once its
    // HTML has been read. At that moment source() can still be the previous page.
    if (url.isRelative()) url = (page_.isValid() ? page_ : source()).resolved(name);
    ChmFile* file = FileFor(url);
    std::string bytes;
    // Returning an empty QVariant makes Qt leave this resource out, and the rest of the page still
    // loads.
    if (!file || !file->Read(url.path().toStdString(), bytes)) return {};
    switch (type) {
        case QTextDocument::HtmlResource:
            // Only an HTML page moves page_ and restarts the picture budget, so every picture on a
            // page draws on that page's kPagePixels.
            page_ = WithoutFragment(url);
            freshPage_ = true;
            pictures_.StartPage();
            // The page's own charset, else UTF-8 when it is valid, else Windows-1251.
            return PreparedHelpPage(FromHelpText(bytes));
        case QTextDocument::StyleSheetResource:
            return FromHelpText(bytes);
        case QTextDocument::ImageResource:
            if (QImage image = pictures_.Decode(bytes); !image.isNull()) return image;
            return {};
        default:
            return {};
    }
}

// The document name before "::" is dropped, and SiblingUrl's host decides which document the path
// belongs to. Example: "ms-its:doc.chm::\dir\p.html#top" becomes path "/dir/p.html" with fragment
// "top", and a bare "p.html" becomes "chm:/p.html".
QUrl HelpWindow::ObjectUrl(const QString& local) {
    QString path = local.trimmed();
    // "ms-its:doc.chm::/page.html" and "mk:@MSITStore:doc.chm::/page.html".
    if (const qsizetype inside = path.indexOf(QStringLiteral("::")); inside >= 0)
        path = path.mid(inside + 2);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString fragment;
    if (const qsizetype hash = path.indexOf(QLatin1Char('#')); hash >= 0) {
        fragment = path.mid(hash + 1);
        path.truncate(hash);
    }
    if (!path.startsWith(QLatin1Char('/'))) path.prepend(QLatin1Char('/'));
    QUrl url;
    url.setScheme(kScheme);
    url.setPath(path);
    if (!fragment.isEmpty()) url.setFragment(fragment);
    return url;
}

HelpWindow* HelpWindow::Create(const QString& path, DesktopServices& desktop,
                               std::optional<ParentPlace> over) {
    std::string error;
    auto file = ChmFile::Open(path.toStdString(), error);
    // Create returns null when the file does not open as a help document; ovlanta-help then exits
    // with kHelpViewerCannotRead.
    if (!file) return nullptr;
    auto* window = new HelpWindow(std::move(file), path, desktop);
    // Each document keeps a place of its own: two open at once do not cover each other.
    KeepWindowPlace(window, QStringLiteral("help-") + QFileInfo(path).completeBaseName().toLower(),
                    std::move(over));
    return window;
}

HelpWindow::HelpWindow(std::unique_ptr<ChmFile> file, const QString& path, DesktopServices& desktop)
    : path_(path), desktop_(desktop) {
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = FromHelpText(file->Title());
    setWindowTitle(title.isEmpty() ? QFileInfo(path).completeBaseName() : title);

    Contents = new QTreeWidget;
    Contents->setObjectName(QStringLiteral("Contents"));
    Contents->setHeaderHidden(true);
    Contents->header()->setStretchLastSection(true);
    // The page is made without a parent; the layout below gives it one.
    Page = new ChmBrowser(std::move(file), path_, nullptr);
    Page->setObjectName(QStringLiteral("Page"));
    // Tab goes on to the contents instead of into the page's text.
    Page->setTabChangesFocus(true);
    // With this off, QTextBrowser no longer follows links itself, and every click goes through
    // FollowLink and its classification.
    Page->setOpenLinks(false);

    Side = new QTabWidget;
    Side->setObjectName(QStringLiteral("Side"));
    Side->addTab(Contents, QStringLiteral("&Содержание"));
    // Tab from the page still lands in the contents; the panels are
    // switched by their Alt letters or Ctrl+Tab.
    Side->tabBar()->setFocusPolicy(Qt::NoFocus);
    BuildFindBar();
    auto* pageSide = new QWidget;
    auto* pageColumn = new QVBoxLayout(pageSide);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    pageColumn->addWidget(Page, 1);
    pageColumn->addWidget(FindBar);

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(Side);
    split->addWidget(pageSide);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 660});
    setCentralWidget(split);

    auto* bar = addToolBar(QStringLiteral("Переход"));
    bar->setObjectName(QStringLiteral("Navigation"));
    bar->setMovable(false);
    Back = bar->addAction(QStringLiteral("Назад"), Page, &QTextBrowser::backward);
    Forward = bar->addAction(QStringLiteral("Вперёд"), Page, &QTextBrowser::forward);
    Home = bar->addAction(QStringLiteral("В начало"), Page, &QTextBrowser::home);
    Back->setObjectName(QStringLiteral("Back"));
    Forward->setObjectName(QStringLiteral("Forward"));
    Home->setObjectName(QStringLiteral("Home"));
    Back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    Forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    Home->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    // Back and Forward stay disabled until the browser reports history through the two connections
    // below.
    Back->setEnabled(false);
    Forward->setEnabled(false);
    connect(Page, &QTextBrowser::backwardAvailable, Back, &QAction::setEnabled);
    connect(Page, &QTextBrowser::forwardAvailable, Forward, &QAction::setEnabled);
    connect(Page, &QTextBrowser::anchorClicked, this, &HelpWindow::FollowLink);
    connect(Page, &QTextBrowser::sourceChanged, this, &HelpWindow::MarkContents);
    // Both selecting and activating an entry show its page; ShowItemPage skips the page already
    // shown.
    connect(Contents, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { ShowItemPage(item); });
    connect(Contents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { ShowItemPage(item); });

    BuildContents();
    BuildIndex();
    BuildSearch();
    BuildActions();
    // A panel is recognised by the parent of its input field. The search and index fields are
    // checked for null because those panels may not exist.
    connect(Side, &QTabWidget::currentChanged, this, [this] {
        QWidget* panel = Side->currentWidget();
        if (panel == Contents)
            Contents->setFocus();
        else if (SearchField && panel == SearchField->parentWidget())
            SearchField->setFocus();
        else if (IndexFilter && panel == IndexFilter->parentWidget())
            IndexFilter->setFocus();
    });

    // The default topic, else the first page the contents name, else index.html.
    QString start = FromHelpText(Page->File().DefaultTopic());
    // Walks the tree in display order and stops at the first entry that has a page; entries
    // without one give an empty string.
    for (QTreeWidgetItem* item = Contents->topLevelItemCount() ? Contents->topLevelItem(0)
                                                               : nullptr;
         start.isEmpty() && item; item = Contents->itemBelow(item))
        start = item->data(0, Qt::UserRole).toUrl().toString();
    // A start already in chm: form is used as it is. Anything else goes through ObjectUrl as a
    // path in this document.
    Page->setSource(start.isEmpty()                    ? ObjectUrl(QStringLiteral("index.html"))
                    : start.startsWith(kScheme + u':') ? QUrl(start)
                                                       : ObjectUrl(start));

    // A comfortable reading size; a smaller screen gets what fits on it.
    resize(900, 640);
    Page->setFocus();
    new WindowKeys(this, OnEscape::Close, [this] { ShowProgramHelp(); });
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::BuildContents() {
    std::string hhc;
    std::string name = Page->File().ContentsFile();
    // When the document names no contents file, "<base name>.hhc" is tried; if that cannot be
    // read, the tree stays empty.
    if (name.empty()) name = QFileInfo(path_).completeBaseName().toStdString() + ".hhc";
    if (!Page->File().Read(name, hhc)) return;
    // Each entry hangs under the last entry one level up; a jump of several
    // levels down is taken as one.
    std::vector<QTreeWidgetItem*> parents;
    // Depths 0, 1, 3, 1 give a top-level entry, its child, and a grandchild (3 is clamped to 2).
    // The last entry becomes a second child of the first, because resize drops the deeper parents.
    for (const ContentsEntry& entry : ParseContents(hhc)) {
        const auto depth =
            std::min<std::size_t>(static_cast<std::size_t>(entry.depth), parents.size());
        parents.resize(depth);
        auto* item =
            parents.empty() ? new QTreeWidgetItem(Contents) : new QTreeWidgetItem(parents.back());
        item->setText(0, QString::fromStdString(entry.name));
        if (!entry.local.empty())
            item->setData(0, Qt::UserRole, ObjectUrl(QString::fromStdString(entry.local)));
        parents.push_back(item);
    }
    for (int i = 0; i < Contents->topLevelItemCount(); ++i)
        Contents->topLevelItem(i)->setExpanded(true);
}

void HelpWindow::FollowLink(const QUrl& url) {
    switch (ClassifyHelpLink(url, kScheme)) {
        case HelpLink::kInside:
            // Links in ms-its or mk:@MSITStore form carry the document's name before "::". Other
            // inside links go elsewhere: chm: URLs are shown as they are, relative ones resolve
            // against the page shown, and anything else is read by ObjectUrl as a path of this
            // document.
            if (const QString text = url.toString();
                text.contains(QStringLiteral("::")) && url.scheme() != kScheme) {
                // "ms-its:azbuka_taro.chm::/index.html": this document or a sibling.
                QString document = text.left(text.indexOf(QStringLiteral("::")));
                // From "mk:@MSITStore:doc.chm" this keeps "doc.chm", the text after the last
                // colon.
                document = document.mid(document.lastIndexOf(QLatin1Char(':')) + 1);
                const QUrl target =
                    Page->SiblingUrl(document, text.mid(text.indexOf(QStringLiteral("::")) + 2));
                // FileFor also opens the sibling, so a document that is absent gives the status
                // message instead of an empty page.
                if (target.isValid() && Page->FileFor(target)) {
                    Page->setSource(target);
                } else {
                    statusBar()->showMessage(
                        QStringLiteral("Документ справки %1 не найден.").arg(document), 8000);
                }
            } else if (url.scheme() == kScheme)
                Page->setSource(url);
            else if (url.isRelative())
                Page->setSource(Page->source().resolved(url));
            else
                Page->setSource(ObjectUrl(url.toString()));
            return;
        case HelpLink::kBrowser:
            // As the About window's links do.
            desktop_.OpenUrl(url);
            return;
        case HelpLink::kRefused:
            statusBar()->showMessage(
                QStringLiteral("Эта ссылка ведёт за пределы справки и не открывается."), 8000);
            return;
    }
}

void HelpWindow::ShowProgramHelp() {
    // The program's own help document opens only if it is this document or one of the siblings,
    // since SiblingUrl refuses any other name.
    const QString document = QString::fromUtf8(BaseName(kHelpFile)).toLower();
    // The page "/" is used only to learn whether the document is there, before its default topic
    // is read.
    ChmFile* file = Page->FileFor(Page->SiblingUrl(document, QStringLiteral("/")));
    if (!file) {
        statusBar()->showMessage(QStringLiteral("Документ справки %1 не найден.").arg(document),
                                 8000);
        return;
    }
    const QString start = FromHelpText(file->DefaultTopic());
    Page->setSource(
        Page->SiblingUrl(document, start.isEmpty() ? QStringLiteral("index.html") : start));
}

void HelpWindow::ShowItemPage(QTreeWidgetItem* item) {
    if (!item) return;
    const QUrl url = item->data(0, Qt::UserRole).toUrl();
    // The comparison keeps a reselected entry, or the selection MarkContents makes, from loading
    // the page again.
    if (url.isValid() && url != Page->source()) Page->setSource(url);
}

void HelpWindow::MarkContents(const QUrl& url) {
    const QUrl page = WithoutFragment(url);
    // Signals are blocked so that setCurrentItem does not reach ShowItemPage, which would reload
    // the entry's page over the one just shown and lose its fragment.
    const QSignalBlocker quiet(Contents);
    for (QTreeWidgetItemIterator it(Contents); *it; ++it) {
        const QUrl target = WithoutFragment((*it)->data(0, Qt::UserRole).toUrl());
        // Paths are compared without case, fragment or query, and the first matching entry wins.
        // With no match, the current selection stays.
        if (target.isValid() && target.path().compare(page.path(), Qt::CaseInsensitive) == 0) {
            Contents->setCurrentItem(*it);
            Contents->scrollToItem(*it);
            return;
        }
    }
}

}  // namespace ovlanta
