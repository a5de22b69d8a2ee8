// The program's own help window: opened from the help items and F1 when the
// desktop has no CHM application, its contents, links and history, one
// window per document, and documents that are broken in the ways files break.
#include "ui/help/help_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <memory>
#include <vector>

#include "media/chm_contents.h"
#include "media/chm_file.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/help/chm_fixture.h"
#include "tests/ui/test_deck.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// The sample documents' names in the deck and the titles their fixtures carry.
struct Document {
    const char* item;
    const char* file;
    const char* title;
};
constexpr Document kDocuments[] = {
    {"N12", "help.chm", "Как пользоваться"},
    {"N14", "azbuka_taro.chm", "Азбука Таро"},
    {"N15", "rasklad.chm", "Универсальные расклады"},
    {nullptr, "hlp.chm", "Справка Ovlanta"},
};

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

quint32 Le32(const QByteArray& b, qsizetype at) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<quint8>(b[at + i]);
    return v;
}

void PutLe32(QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Makes the directory's first block a branch block whose one entry leads
// back to itself, and makes it the root: chmlib would walk it for ever.
QByteArray WithDirectoryLoop(QByteArray chm) {
    const auto dir = static_cast<qsizetype>(Le32(chm, 0x48));
    const auto headerLength = static_cast<qsizetype>(Le32(chm, dir + 0x08));
    const auto blockLength = static_cast<qsizetype>(Le32(chm, dir + 0x10));
    PutLe32(chm, dir + 0x1C, 0);  // index root: block 0
    const qsizetype block = dir + headerLength;
    QByteArray branch("PMGI", 4);
    branch.append(QByteArray(4, '\0'));
    branch.append('\x01').append('/').append('\x00');  // name "/", child block 0
    PutLe32(branch, 4, static_cast<quint32>(blockLength - branch.size()));
    chm.replace(block, branch.size(), branch);
    return chm;
}

QString PageText(const HelpWindow* w) {
    return w->Page->toPlainText();
}

// The program's help windows, and those of them that are shown.
std::vector<HelpWindow*> HelpWindows() {
    std::vector<HelpWindow*> all;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<HelpWindow*>(top)) all.push_back(h);
    return all;
}

std::vector<HelpWindow*> ShownHelpWindows(Tmainw&) {
    std::vector<HelpWindow*> shown;
    for (HelpWindow* h : HelpWindows())
        if (h->isVisible()) shown.push_back(h);
    return shown;
}

bool AnyMessageBox() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(top) && top->isVisible()) return true;
    return false;
}

}  // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void helpItemsOpenTheDocumentInTheProgram_data();
    void helpItemsOpenTheDocumentInTheProgram();
    void f1OpensTheHelpFileAtItsDefaultTopic();
    void f1AndEscapeInTheHelpWindow();
    void linksHistoryAndContentsMoveThroughThePages();
    void theSameItemAgainRaisesTheSameWindow();
    void aDesktopChmApplicationTakesTheDocumentInstead();
    void brokenDocuments_data();
    void brokenDocuments();
    void hostilePagesStayWithinTheirLimits();

  private:
    QString Deck(const char* file) const {
        return DeckPath(*deck_) + QStringLiteral("/Help/") + file;
    }
    HelpWindow* OpenFromMenu(const char* item);

    QTemporaryDir fixtures_;
    std::unique_ptr<TempDeck> deck_;
    std::unique_ptr<Program> program_;
};

void HelpWindowTest::initTestCase() {
    QString error;
    for (const Document& d : kDocuments)
        QVERIFY2(CompileHelp(TwoPageHelp(QString::fromUtf8(d.title)),
                             fixtures_.filePath(QString::fromLatin1(d.file)), error),
                 qPrintable(error));

    const QByteArray sample = ReadAll(fixtures_.filePath("help.chm"));
    Write(fixtures_.filePath("truncated.chm"), sample.left(sample.size() / 2));
    QByteArray signature = sample;
    signature.replace(0, 4, "MZ\x90\x00");
    Write(fixtures_.filePath("signature.chm"), signature);
    Write(fixtures_.filePath("directory_loop.chm"), WithDirectoryLoop(sample));

    // Contents that never close their lists and name themselves over and over.
    HelpSource loop = TwoPageHelp(QStringLiteral("Петля"));
    QString endless = QStringLiteral("<HTML><BODY>");
    for (int i = 0; i < 30000; ++i)
        endless += QStringLiteral(
            "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Снова\">"
            "<param name=\"Local\" value=\"doc.hhc\"></OBJECT>");
    loop.contents = endless;
    QVERIFY2(CompileHelp(loop, fixtures_.filePath("contents_loop.chm"), error), qPrintable(error));

    HelpSource noPicture = TwoPageHelp(QStringLiteral("Без картинки"));
    noPicture.files.removeIf([](const auto& f) { return f.first == QStringLiteral("pic.png"); });
    QVERIFY2(CompileHelp(noPicture, fixtures_.filePath("missing_picture.chm"), error),
             qPrintable(error));

    // A page four times what the window reads of one object.
    HelpSource huge = TwoPageHelp(QStringLiteral("Огромная страница"));
    QByteArray body = "<html><body><p>начало</p>\n";
    const QByteArray line = "<p>Очень длинная страница справки, строка за строкой.</p>\n";
    while (static_cast<std::size_t>(body.size()) < 4 * ChmFile::kMaxObjectBytes) body += line;
    huge.files[0].second = body + "</body></html>\n";
    QVERIFY2(CompileHelp(huge, fixtures_.filePath("huge_page.chm"), error), qPrintable(error));

    // Tables 30 deep (minutes of layout in Qt as they are), ten pictures over
    // the card pictures' caps and links that lead out of the document.
    HelpSource hostile = TwoPageHelp(QStringLiteral("Враждебная"));
    QByteArray page = "<html><body><p>Враждебная — начало</p>";
    for (int i = 0; i < 30; ++i) page += "<table border=1><tr><td>ячейка</td><td>";
    page += "самая глубокая";
    for (int i = 0; i < 30; ++i) page += "</td></tr></table>";
    for (int i = 0; i < 10; ++i) page += "<img src=\"big.png\">";
    page += "<a href=\"file:///etc/passwd\">пароли</a></body></html>";
    hostile.files[0].second = page;
    QImage big(1100, 1000, QImage::Format_RGB32);
    big.fill(QColor(10, 200, 30));
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    big.save(&out, "PNG");
    hostile.files.append({QStringLiteral("big.png"), png});
    QVERIFY2(CompileHelp(hostile, fixtures_.filePath("hostile.chm"), error), qPrintable(error));
}

void HelpWindowTest::init() {
    deck_ = std::make_unique<TempDeck>();
    // The deck's stand-in documents give way to the compiled ones; rasklad.chm
    // is not in the test deck at all.
    for (const Document& d : kDocuments) {
        QFile::remove(Deck(d.file));
        QVERIFY(QFile::copy(fixtures_.filePath(QString::fromLatin1(d.file)), Deck(d.file)));
    }
    program_ = std::make_unique<Program>();
}

void HelpWindowTest::cleanup() {
    program_.reset();
    deck_.reset();
}

HelpWindow* HelpWindowTest::OpenFromMenu(const char* item) {
    MenuItem(program_->W(), item)->trigger();
    const auto shown = ShownHelpWindows(program_->W());
    return shown.size() == 1 ? shown.front() : nullptr;
}

void HelpWindowTest::helpItemsOpenTheDocumentInTheProgram_data() {
    QTest::addColumn<int>("document");
    for (int i = 0; i < 3; ++i) QTest::newRow(kDocuments[i].file) << i;
}

void HelpWindowTest::helpItemsOpenTheDocumentInTheProgram() {
    QFETCH(int, document);
    const Document& d = kDocuments[document];
    const QString title = QString::fromUtf8(d.title);
    HelpWindow* w = OpenFromMenu(d.item);
    QVERIFY(w);
    QVERIFY(program_->Desktop().urls.empty());
    QCOMPARE(w, FindHelpWindow(Deck(d.file)));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), title);
    QVERIFY(w->width() >= 600 && w->height() >= 400);
    QVERIFY(w->minimumSize().width() < 400);  // resizable

    // Contents from the .hhc (stored in Windows-1251), nested as written.
    QCOMPARE(w->Contents->topLevelItemCount(), 1);
    QTreeWidgetItem* first = w->Contents->topLevelItem(0);
    QCOMPARE(first->text(0), title + QStringLiteral(" — начало"));
    QCOMPARE(first->childCount(), 1);
    QCOMPARE(first->child(0)->text(0), QStringLiteral("Вторая страница"));
    QCOMPARE(w->Contents->currentItem(), first);

    // The default page, with its style sheet and picture read from the document.
    QCOMPARE(w->Page->source(), HelpWindow::ObjectUrl("index.html"));
    QVERIFY(PageText(w).contains(title + QStringLiteral(" — начало")));
    const QTextBlock heading = w->Page->document()->firstBlock();
    QCOMPARE(heading.begin().fragment().charFormat().foreground().color(),
             QColor(0x20, 0x40, 0x80));
    const QImage shot = w->Page->viewport()->grab().toImage();
    bool red = false;
    for (int y = 0; y < shot.height() && !red; ++y)
        for (int x = 0; x < shot.width() && !red; ++x)
            red = shot.pixelColor(x, y) == QColor(200, 40, 40);
    QVERIFY2(red, "the picture from inside the document is not drawn");
    QVERIFY(!AnyMessageBox());
}

void HelpWindowTest::f1OpensTheHelpFileAtItsDefaultTopic() {
    Tmainw& mainw = program_->W();
    QTest::keyClick(Button(mainw, "BtnStart"), Qt::Key_F1);
    const auto shown = ShownHelpWindows(mainw);
    QCOMPARE(shown.size(), std::size_t{1});
    QCOMPARE(QFileInfo(shown[0]->DocumentPath()).canonicalFilePath(),
             QFileInfo(Deck("hlp.chm")).canonicalFilePath());
    QCOMPARE(shown[0]->windowTitle(), QStringLiteral("Справка Ovlanta"));
    QCOMPARE(shown[0]->Page->source(), HelpWindow::ObjectUrl("index.html"));
    QVERIFY(program_->Desktop().urls.empty());
}

void HelpWindowTest::f1AndEscapeInTheHelpWindow() {
    // In a viewer F1 leads to the program's help, in the same window, and
    // back goes back to the page it left.
    const QPointer<HelpWindow> guide = OpenFromMenu("N12");
    QVERIFY(guide);
    QVERIFY(QTest::qWaitForWindowActive(guide));
    const QUrl left = guide->Page->source();
    QTest::keyClick(guide->Page, Qt::Key_F1);
    QTRY_VERIFY(PageText(guide).contains(QStringLiteral("Справка Ovlanta — начало")));
    QCOMPARE(guide->Page->source().host(), QStringLiteral("hlp.chm"));
    QCOMPARE(ShownHelpWindows(program_->W()).size(), std::size_t{1});
    QTest::keyClick(guide->Page, Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE(guide->Page->source(), left);

    // Escape closes the find bar first, then the window, from its contents too.
    QTest::keyClick(guide->Page, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(guide->FindField->hasFocus());
    QTest::keyClick(guide->FindField, Qt::Key_Escape);
    QTRY_VERIFY(guide->FindBar->isHidden());
    QVERIFY(guide->isVisible());
    guide->Contents->setFocus();
    QTest::keyClick(guide->Contents, Qt::Key_Escape);
    QTRY_VERIFY(!guide);
    QVERIFY(program_->W().isVisible());
}

void HelpWindowTest::linksHistoryAndContentsMoveThroughThePages() {
    HelpWindow* w = OpenFromMenu("N12");
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QUrl index = HelpWindow::ObjectUrl("index.html");
    const QUrl second = HelpWindow::ObjectUrl("second.html");
    QVERIFY(!w->Back->isEnabled());

    // Click the page's own link where it is drawn.
    QTextCursor link = w->Page->document()->find(QStringLiteral("дальше"));
    QVERIFY(!link.isNull());
    QCOMPARE(link.charFormat().anchorHref(), QStringLiteral("second.html"));
    link.setPosition(link.selectionStart() + 2);
    QTest::mouseClick(w->Page->viewport(), Qt::LeftButton, {}, w->Page->cursorRect(link).center());
    QTRY_COMPARE(w->Page->source(), second);
    QVERIFY(PageText(w).contains(QStringLiteral("Вторая страница")));
    QCOMPARE(w->Contents->currentItem()->text(0), QStringLiteral("Вторая страница"));
    QVERIFY(w->Back->isEnabled());

    // Alt+Left and Alt+Right wherever the focus is in the window.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->Page->setFocus();
    QTest::keyClick(w->Page, Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE(w->Page->source(), index);
    QCOMPARE(w->Contents->currentItem(), w->Contents->topLevelItem(0));
    w->Contents->setFocus();
    QTest::keyClick(w->Contents, Qt::Key_Right, Qt::AltModifier);
    QTRY_COMPARE(w->Page->source(), second);
    w->Home->trigger();
    QCOMPARE(w->Page->source(), index);

    // Tab moves from the contents to the page, then through the page's
    // links, where Return follows one, and on back to the contents.
    w->Contents->setFocus();
    QTest::keyClick(w->Contents, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Page));
    QTest::keyClick(w->Page, Qt::Key_Tab);
    QCOMPARE(w->Page->textCursor().selectedText(), QStringLiteral("дальше"));
    QTest::keyClick(w->Page, Qt::Key_Return);
    QTRY_COMPARE(w->Page->source(), second);
    QTest::keyClick(w->Page, Qt::Key_Tab);
    QCOMPARE(w->Page->textCursor().selectedText(), QStringLiteral("назад к началу"));
    QTest::keyClick(w->Page, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Contents));

    // Moving through the contents with the keyboard shows each page.
    w->Contents->setFocus();
    w->Contents->setCurrentItem(w->Contents->topLevelItem(0));
    QTest::keyClick(w->Contents, Qt::Key_Down);
    QTRY_COMPARE(w->Page->source(), second);

    // A web address in a page goes to the desktop.
    emit w->Page->anchorClicked(QUrl(QStringLiteral("https://ovlanta.org/")));
    QCOMPARE(program_->Desktop().urls.size(), std::size_t{1});
    QCOMPARE(w->Page->source(), second);
}

void HelpWindowTest::theSameItemAgainRaisesTheSameWindow() {
    Tmainw& mainw = program_->W();
    HelpWindow* w = OpenFromMenu("N14");
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QPointer<HelpWindow> first = w;
    mainw.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&mainw));
    w->showMinimized();
    QTRY_VERIFY(w->isMinimized());

    MenuItem(mainw, "N14")->trigger();
    QCOMPARE(HelpWindows().size(), std::size_t{1});
    QCOMPARE(ShownHelpWindows(mainw).front(), first.data());
    QVERIFY(!w->isMinimized());
    QTRY_VERIFY(w->isActiveWindow());

    // Another document gets a window of its own; a closed one comes back new.
    MenuItem(mainw, "N12")->trigger();
    QCOMPARE(ShownHelpWindows(mainw).size(), std::size_t{2});
    w->close();
    QTRY_VERIFY(first.isNull());
    MenuItem(mainw, "N14")->trigger();
    QCOMPARE(ShownHelpWindows(mainw).size(), std::size_t{2});
    QVERIFY(FindHelpWindow(Deck("azbuka_taro.chm")));

    // They are windows of their own, not kept above the main window, and
    // they go when it goes.
    for (HelpWindow* h : HelpWindows()) QVERIFY(!h->parentWidget());
    program_.reset();
    QVERIFY(HelpWindows().empty());
}

void HelpWindowTest::aDesktopChmApplicationTakesTheDocumentInstead() {
    Tmainw& mainw = program_->W();
    FakeDesktop& desktop = program_->Desktop();
    desktop.chmViewer = true;
    MenuItem(mainw, "N12")->trigger();
    QCOMPARE(desktop.helpDocuments, std::vector<QString>{Deck("help.chm")});
    QVERIFY(HelpWindows().empty());

    // The viewer is gone or fails to start: the same command opens the
    // program's own window instead of doing nothing.
    desktop.chmViewer = false;
    MenuItem(mainw, "N12")->trigger();
    QCOMPARE(desktop.helpDocuments.size(), std::size_t{1});
    QCOMPARE(ShownHelpWindows(mainw).size(), std::size_t{1});
    QVERIFY(desktop.urls.empty());
}

void HelpWindowTest::brokenDocuments_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("window");  // 0: refused, 1: shown, -1: either
    QTest::addColumn<QString>("shows");
    QTest::newRow("missing") << QString() << 0 << QString();
    QTest::newRow("truncated") << "truncated.chm" << -1 << QString();
    QTest::newRow("wrong signature") << "signature.chm" << 0 << QString();
    QTest::newRow("directory loop") << "directory_loop.chm" << 0 << QString();
    QTest::newRow("contents loop") << "contents_loop.chm" << 1 << "Петля — начало";
    QTest::newRow("missing picture") << "missing_picture.chm" << 1 << "Без картинки — начало";
    QTest::newRow("huge page") << "huge_page.chm" << 1 << "начало";
}

void HelpWindowTest::brokenDocuments() {
    QFETCH(QString, fixture);
    QFETCH(int, window);
    QFETCH(QString, shows);
    Tmainw& mainw = program_->W();
    QFile::remove(Deck("help.chm"));
    if (!fixture.isEmpty()) QVERIFY(QFile::copy(fixtures_.filePath(fixture), Deck("help.chm")));

    QElapsedTimer clock;
    clock.start();
    MenuItem(mainw, "N12")->trigger();
    const qint64 took = clock.elapsed();
    QVERIFY2(took < 20000, qPrintable(QString::number(took)));
    const auto shown = ShownHelpWindows(mainw);
    if (window >= 0) QCOMPARE(shown.size(), std::size_t(window));
    if (!shown.empty()) {
        HelpWindow* w = shown.front();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (!shows.isEmpty()) QVERIFY(PageText(w).startsWith(shows));
        // However long the contents run, the tree stays bounded.
        int items = 0;
        for (QTreeWidgetItemIterator it(w->Contents); *it; ++it) ++items;
        QVERIFY(static_cast<std::size_t>(items) <= kMaxContentsEntries);
        if (fixture == QStringLiteral("huge_page.chm")) {
            QVERIFY(static_cast<std::size_t>(PageText(w).size()) < ChmFile::kMaxObjectBytes);
            QVERIFY(PageText(w).size() > 1000);
        }
        w->close();
    }
    // No message, and the main window goes on working.
    QVERIFY(!AnyMessageBox());
    QVERIFY(program_->Desktop().urls.empty());
    MenuItem(mainw, "N5")->trigger();
    QVERIFY(MenuItem(mainw, "N5")->isChecked());
    Click(Button(mainw, "BtnStart"));
    Click(Button(mainw, "BtnStop"));
    QVERIFY(Button(mainw, "BtnStart")->isEnabled());
}

void HelpWindowTest::hostilePagesStayWithinTheirLimits() {
    Tmainw& mainw = program_->W();
    QFile::remove(Deck("help.chm"));
    QVERIFY(QFile::copy(fixtures_.filePath("hostile.chm"), Deck("help.chm")));

    QElapsedTimer clock;
    clock.start();
    MenuItem(mainw, "N12")->trigger();
    const auto shown = ShownHelpWindows(mainw);
    QCOMPARE(shown.size(), std::size_t{1});
    HelpWindow* w = shown.front();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->Page->verticalScrollBar()->setValue(w->Page->verticalScrollBar()->maximum());
    const QImage shot = w->Page->viewport()->grab().toImage();  // laid out and drawn
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(PageText(w).contains(QStringLiteral("самая глубокая")));
    // The pictures over the caps are not decoded, so none of their green shows.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            QVERIFY(shot.pixelColor(x, y) != QColor(10, 200, 30));

    // Out of the document: refused, with a word in the status bar; nothing
    // goes to the desktop and the page stays.
    const QUrl page = w->Page->source();
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)",
                            "file:///usr/share/applications/x.desktop", "mailto:a@b.c"}) {
        w->statusBar()->clearMessage();
        emit w->Page->anchorClicked(QUrl(QString::fromLatin1(url)));
        QVERIFY2(!w->statusBar()->currentMessage().isEmpty(), url);
        QCOMPARE(w->Page->source(), page);
    }
    QVERIFY(program_->Desktop().urls.empty());
    emit w->Page->anchorClicked(QUrl(QStringLiteral("http://ovlanta.org/")));
    QCOMPARE(program_->Desktop().urls.size(), std::size_t{1});
    emit w->Page->anchorClicked(QUrl(QStringLiteral("second.html")));
    QCOMPARE(w->Page->source(), HelpWindow::ObjectUrl("second.html"));
}

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
