#pragma once
// The program's own viewer for the help documents, used when the desktop has
// no application for them: the contents on the left, the page on the right,
// everything (pages, pictures, style sheets) read from inside the document.
#include <QMainWindow>
#include <QTextBrowser>
#include <QUrl>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "media/chm_file.h"
#include "ui/help/help_page.h"
#include "ui/kit/window_place.h"

class QAction;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPrinter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace ovlanta {

class DesktopServices;

// Pages address the document's objects as chm:/path; relative links and
// pictures resolve against the page that names them. The other help
// documents of the same folder are chm://<file name>/path.
class ChmBrowser : public QTextBrowser {
    Q_OBJECT

  public:
    static constexpr int kMinZoom = 50;
    static constexpr int kMaxZoom = 300;

    // The browser owns its document, so the page never outlives the file it reads.
    ChmBrowser(std::unique_ptr<ChmFile> file, const QString& path, QWidget* parent);
    ~ChmBrowser() override;
    QVariant loadResource(int type, const QUrl& name) override;

    // The document a page address reads from: this one, or one of the four
    // help documents beside it; null for anything else.
    ChmFile* FileFor(const QUrl& url);
    ChmFile& File() { return *file_; }
    // The address of page inside the help document named document (a bare
    // file name), or an invalid address when that is not one of the four.
    QUrl SiblingUrl(const QString& document, const QString& page) const;

    // The whole page text scaled, headings and body alike, in percent.
    int Zoom() const { return zoom_; }
    void SetZoom(int percent);

  signals:
    void zoomStep(int steps);

  protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void ScalePage();

    std::unique_ptr<ChmFile> file_;
    QString folder_;
    QString ownName_;  // lower case
    std::map<QString, std::unique_ptr<ChmFile>> siblings_;
    QUrl page_;  // the page being loaded, for its relative names
    HelpPictures pictures_;
    int zoom_ = 100;
    bool freshPage_ = false;
};

class HelpWindow : public QMainWindow {
    Q_OBJECT

  public:
    // Null when the file cannot be read as a help document.
    // Web addresses in its pages go to the desktop's browser. The window
    // opens over `over`, the window of the program that asked for it.
    static HelpWindow* Create(const QString& path, DesktopServices& desktop,
                              std::optional<ParentPlace> over = std::nullopt);
    ~HelpWindow() override;

    const QString& DocumentPath() const { return path_; }

    // The document's object as an address the page understands; links of the
    // kind "ms-its:file.chm::/page.html" point inside this document too.
    static QUrl ObjectUrl(const QString& local);

    QTreeWidget* Contents = nullptr;
    ChmBrowser* Page = nullptr;
    QAction* Back = nullptr;
    QAction* Forward = nullptr;
    QAction* Home = nullptr;

    // Beside the contents: the index (when the document has one) and the
    // full-text search over the pages the contents and the index name.
    QTabWidget* Side = nullptr;
    QLineEdit* IndexFilter = nullptr;
    QListWidget* Index = nullptr;
    QLineEdit* SearchField = nullptr;
    QListWidget* SearchResults = nullptr;

    // Find in the page, under it.
    QWidget* FindBar = nullptr;
    QLineEdit* FindField = nullptr;
    QAction* Find = nullptr;
    QAction* FindNext = nullptr;
    QAction* FindPrevious = nullptr;

    QAction* ZoomIn = nullptr;
    QAction* ZoomOut = nullptr;
    QAction* ZoomReset = nullptr;
    QAction* Print = nullptr;

    void Search(const QString& query);
    void PrintPage(QPrinter* printer);
    // The program's own help (F1): its document beside this one, at its
    // start page, in this window.
    void ShowProgramHelp();

  private:
    HelpWindow(std::unique_ptr<ChmFile> file, const QString& path, DesktopServices& desktop);
    void BuildContents();
    void FollowLink(const QUrl& url);
    void ShowItemPage(QTreeWidgetItem* item);
    void MarkContents(const QUrl& url);
    void BuildIndex();
    void BuildSearch();
    void BuildFindBar();
    void BuildActions();
    void FilterIndex(const QString& text);
    void OpenSearchResult(QListWidgetItem* item);
    void MarkPendingHit();
    bool FindInPage(const QString& text, bool backward);
    void ShowPrintDialog();
    QStringList SearchPages() const;

    QString path_;
    DesktopServices& desktop_;
    std::vector<QUrl> indexPages_;
    std::map<QString, QString> pageText_;  // by page address: its text, for search
    QString pendingHit_;                   // highlighted once the result's page is shown
};

}  // namespace ovlanta
