#pragma once
// The program's own viewer for the help documents, used when the desktop has
// no application for them: the contents on the left, the page on the right,
// everything (pages, pictures, style sheets) read from inside the document.
#include <QMainWindow>
#include <QTextBrowser>
#include <QUrl>
#include <memory>

#include "media/chm_file.h"
#include "ui/help_page.h"

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

namespace ovlanta {

class DesktopServices;

// Pages address the document's objects as chm:/path; relative links and
// pictures resolve against the page that names them.
class ChmBrowser : public QTextBrowser {
    Q_OBJECT

  public:
    ChmBrowser(ChmFile& file, QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;

  private:
    ChmFile& file_;
    QUrl page_;  // the page being loaded, for its relative names
    HelpPictures pictures_;
};

class HelpWindow : public QMainWindow {
    Q_OBJECT

  public:
    // Null when the file cannot be read as a help document.
    // Web addresses in its pages go to the desktop's browser.
    static HelpWindow* Create(const QString& path, DesktopServices& desktop);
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

  private:
    HelpWindow(std::unique_ptr<ChmFile> file, const QString& path, DesktopServices& desktop);
    void BuildContents();
    void FollowLink(const QUrl& url);
    void ShowItemPage(QTreeWidgetItem* item);
    void MarkContents(const QUrl& url);

    std::unique_ptr<ChmFile> file_;
    QString path_;
    DesktopServices& desktop_;
};

}  // namespace ovlanta
