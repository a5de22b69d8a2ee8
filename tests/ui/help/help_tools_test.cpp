// The help window's reading tools on documents compiled here: search over
// all pages, find in a page, the index, page zoom, printing, and links to
// the other help documents of the same folder.
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QWheelEvent>
#include <memory>

#include "tests/harness/window_harness.h"
#include "tests/ui/help/chm_fixture.h"
#include "ui/help/help_window.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// Builds one whole HTML page as UTF-8 bytes. The meta charset lets the Cyrillic text decode, and
// the link to style.css applies that sheet's sizes to every page. arg(title, body) fills both
// slots in one pass, so a "%2" inside the title is not replaced again by the body.
QByteArray Page(const QString& title, const QString& body) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
               "<title>%1</title><link rel=\"stylesheet\" href=\"style.css\"></head>\n"
               "<body>%2</body></html>\n")
        .arg(title, body)
        .toUtf8();
}

// help.chm: three pages, an index, sizes in both points and pixels, and
// links to its siblings. The word "звездочёт" is only on the second page.
HelpSource MainHelp() {
    // The title set here is what the window shows for help.chm. Its pages come from the files list
    // below.
    HelpSource source;
    source.name = QStringLiteral("help");
    source.title = QStringLiteral("Как пользоваться");
    source.contents = ContentsFile({{QStringLiteral("Начало"), "index.html", 0},
                                    {QStringLiteral("Вторая"), "second.html", 1},
                                    {QStringLiteral("Третья"), "third.html", 1}});
    // One keyword per page, already in alphabetical order. The index test expects exactly these
    // three titles in this order and picks row 2 to reach third.html.
    source.index = ContentsFile({{QStringLiteral("Альфа"), "index.html", 0},
                                 {QStringLiteral("Звездочёт"), "second.html", 0},
                                 {QStringLiteral("Шрифт"), "third.html", 0}});
    // The second page holds the word twice, lower- and upper-case, which gives find-in-page two
    // hits. The third page keeps a word only inside a script, which search must not see. The style
    // sheet sizes h1 in points and p in pixels, so the zoom test covers both units.
    source.files = {
        {"index.html",
         Page(QStringLiteral("Начало"),
              QStringLiteral(
                  "<h1>Первая страница</h1><p id=\"body\">Обычный текст начала &amp; ссылки.</p>"
                  "<p><a href=\"ms-its:azbuka_taro.chm::/index.html\">Азбука</a> "
                  "<a href=\"ms-its:other.chm::/index.html\">Чужой</a> "
                  "<a href=\"ms-its:help.chm::/third.html\">Своя</a> "
                  "<a href=\"mk:@MSITStore:rasklad.chm::/index.html\">Расклады</a></p>"))},
        {"second.html", Page(QStringLiteral("Вторая страница"),
                             QStringLiteral("<h1>Вторая</h1><p>Сначала звездочёт смотрит вверх.</p>"
                                            "<p>Потом Звездочёт считает звёзды.</p>"))},
        {"third.html", Page(QStringLiteral("Третья страница"),
                            QStringLiteral("<h1>Третья</h1><p>Обычный текст конца.</p>"
                                           "<script>var hidden = 'невидимка';</script>"))},
        {"style.css", "h1 { font-size: 20pt; } p { font-size: 14px; }\n"},
    };
    return source;
}

// Types text as key presses; QTest::keyClicks takes ASCII only.
void Type(QWidget* widget, const QString& text) {
    // Each QChar goes as its own key event with Key_unknown and the character as its text, so line
    // edits receive Cyrillic input. A character outside the BMP would arrive as two separate
    // surrogate events.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The laid-out height of the first block holding text.
qreal BlockHeight(const HelpWindow* w, const QString& text) {
    // Walks the blocks from the top and measures only the first block whose text contains the
    // string. For example, "Обычный текст" on index.html matches the paragraph "Обычный текст
    // начала & ссылки.". The result is -1 when no block matches, which callers rule out with ">
    // 0".
    QTextDocument* doc = w->Page->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.text().contains(text)) return doc->documentLayout()->blockBoundingRect(b).height();
    return -1;
}

// Hidden items are skipped, so entries the index filter has hidden do not count. Titles are
// trimmed before comparison.
QStringList Titles(const QListWidget* list) {
    QStringList titles;
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->isHidden()) titles << list->item(i)->text().trimmed();
    return titles;
}

// Clicks the first occurrence of the text where it is drawn. A miss fails the test, but QVERIFY2
// returns only from this helper, so the caller goes on.
void ClickText(HelpWindow* w, const QString& text) {
    const QTextCursor at = w->Page->document()->find(text);
    QVERIFY2(!at.isNull(), qPrintable(text));
    QTextCursor middle(at);
    // The point is placed one character into the match rather than at its start. A cursor rect at
    // the boundary could fall on the character before the link.
    middle.setPosition(at.selectionStart() + 1);
    const QPoint point = w->Page->cursorRect(middle).center();
    QTest::mouseClick(w->Page->viewport(), Qt::LeftButton, {}, point);
}

}  // namespace

// initTestCase compiles the documents once into a temporary folder. init opens a fresh window on
// help.chm before each test function, and cleanup deletes it after. Zoom, history and find state
// therefore never carry from one test to the next.
class HelpToolsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void searchFindsWordsOnOtherPages_data();
    void searchFindsWordsOnOtherPages();
    void enterOnAResultOpensItsPageWithTheHitMarked();
    void findInPageStepsThroughHitsAndEscapeCloses();
    void theIndexFiltersAndOpensItsPage();
    void aDocumentWithoutIndexHasNoIndexTab();
    void zoomScalesHeadingsAndBodyWithinBounds();
    void ctrlWheelZoomsTheWholePage();
    void printingWritesThePageText();
    void ctrlPOpensThePrintDialog();
    void linksToOtherDocuments_data();
    void linksToOtherDocuments();

  private:
    QString Doc(const char* file) const { return dir_.path() + QLatin1Char('/') + file; }

    // Holds help.chm, azbuka_taro.chm, other.chm and the page.pdf written by the printing test.
    // rasklad.chm is never created here.
    QTemporaryDir dir_;
    FakeDesktop desktop_;
    // Owned by the test: created in init and deleted in cleanup.
    HelpWindow* window_ = nullptr;
};

void HelpToolsTest::initTestCase() {
    QVERIFY(dir_.isValid());
    QString error;
    // One error string serves both compilations, and its text is shown if either fails.
    QVERIFY2(CompileHelp(MainHelp(), Doc("help.chm"), error), qPrintable(error));
    HelpSource azbuka = TwoPageHelp(QStringLiteral("Азбука"));
    // The name is changed so that the compiled document answers to azbuka_taro.chm, the target of
    // the sibling link on help.chm's first page.
    azbuka.name = QStringLiteral("azbuka_taro");
    QVERIFY2(CompileHelp(azbuka, Doc("azbuka_taro.chm"), error), qPrintable(error));
    // A help document beside them, but not one of the program's four.
    QVERIFY(QFile::copy(Doc("azbuka_taro.chm"), Doc("other.chm")));
}

void HelpToolsTest::init() {
    // Create can return null, which fails the test before any member is used.
    window_ = HelpWindow::Create(Doc("help.chm"), desktop_);
    QVERIFY(window_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_));
    // Every test function starts from /index.html. The tests that go back, or that expect a
    // refused link to stay put, rely on this.
    QCOMPARE(window_->Page->source().path(), QStringLiteral("/index.html"));
}

void HelpToolsTest::cleanup() {
    // Deleting, rather than only closing, makes the next init build a new window at default zoom
    // with empty history.
    delete window_;
    window_ = nullptr;
}

// Expected titles are listed in result order. In the last row both words exist, but "обычный" is
// on the first and third pages and "звездочёт" only on the second. Because every word must be on
// the same page, no page qualifies.
void HelpToolsTest::searchFindsWordsOnOtherPages_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("a word on one other page, any case")
        << QStringLiteral("ЗВЕЗДОЧЁТ") << QStringList{QStringLiteral("Вторая страница")};
    QTest::newRow("a word on two pages")
        << QStringLiteral("обычный")
        << QStringList{QStringLiteral("Начало"), QStringLiteral("Третья страница")};
    QTest::newRow("every word must be on the page")
        << QStringLiteral("обычный конца") << QStringList{QStringLiteral("Третья страница")};
    // The body contains "&amp;", so this row only passes when search reads entities as the
    // characters they stand for.
    QTest::newRow("entities read as text")
        << QStringLiteral("начала & ссылки") << QStringList{QStringLiteral("Начало")};
    QTest::newRow("markup is not text") << QStringLiteral("stylesheet") << QStringList{};
    QTest::newRow("scripts are not text") << QStringLiteral("невидимка") << QStringList{};
    QTest::newRow("nowhere") << QStringLiteral("обычный звездочёт") << QStringList{};
}

void HelpToolsTest::searchFindsWordsOnOtherPages() {
    QFETCH(QString, query);
    QFETCH(QStringList, titles);
    // The search field's parent is taken to be the page of the side tab widget that holds it.
    window_->Side->setCurrentWidget(window_->SearchField->parentWidget());
    Type(window_->SearchField, query);
    QTest::keyClick(window_->SearchField, Qt::Key_Return);
    QCOMPARE(Titles(window_->SearchResults), titles);
    // An empty result list must come with a status-bar message.
    if (titles.isEmpty()) QVERIFY(!window_->statusBar()->currentMessage().isEmpty());
}

void HelpToolsTest::enterOnAResultOpensItsPageWithTheHitMarked() {
    // Alt+П brings the search panel with its field ready.
    QTest::sendKeyEvent(QTest::Click, window_, Qt::Key(0x041F), QStringLiteral("п"),
                        Qt::AltModifier);
    QTRY_VERIFY(window_->SearchField->hasFocus());
    Type(window_->SearchField, QStringLiteral("звездочёт"));
    QTest::keyClick(window_->SearchField, Qt::Key_Return);
    // Only second.html holds the word, so there is exactly one result.
    QCOMPARE(window_->SearchResults->count(), 1);
    // After the search, focus moves to the results, so the next Return opens the selected result.
    QTRY_VERIFY(window_->SearchResults->hasFocus());
    QTest::keyClick(window_->SearchResults, Qt::Key_Return);
    QTRY_COMPARE(window_->Page->source().path(), QStringLiteral("/second.html"));
    QVERIFY(window_->Page->toPlainText().contains(QStringLiteral("считает звёзды")));
    const QTextCursor hit = window_->Page->textCursor();
    // The first hit is the lower-case "звездочёт" in "Сначала звездочёт". The capitalised one
    // follows it later on the page.
    QCOMPARE(hit.selectedText(), QStringLiteral("звездочёт"));
    QVERIFY(window_->Page->hasFocus());

    // A result on the page already shown marks its hit there too.
    window_->Page->backward();
    QTRY_COMPARE(window_->Page->source().path(), QStringLiteral("/index.html"));
    window_->SearchField->setFocus();
    // selectAll makes the typed query replace the previous one instead of appending to it.
    window_->SearchField->selectAll();
    Type(window_->SearchField, QStringLiteral("обычный"));
    QTest::keyClick(window_->SearchField, Qt::Key_Return);
    QCOMPARE(Titles(window_->SearchResults).value(0), QStringLiteral("Начало"));
    QTest::keyClick(window_->SearchResults, Qt::Key_Return);
    // The query is lower-case, but the mark keeps the page's own capitalisation.
    QTRY_COMPARE(window_->Page->textCursor().selectedText(), QStringLiteral("Обычный"));
    QCOMPARE(window_->Page->source().path(), QStringLiteral("/index.html"));
}

void HelpToolsTest::findInPageStepsThroughHitsAndEscapeCloses() {
    window_->Page->setSource(HelpWindow::ObjectUrl(QStringLiteral("second.html")));
    QVERIFY(window_->FindBar->isHidden());
    QTest::keyClick(window_, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(window_->FindField->hasFocus());
    QVERIFY(window_->FindBar->isVisible());
    Type(window_->FindField, QStringLiteral("звездочёт"));
    QTest::keyClick(window_->FindField, Qt::Key_Return);
    // The first Return selects the lower-case hit. The next one moves on to the capitalised one,
    // hence toLower in the comparison below.
    const int first = window_->Page->textCursor().selectionStart();
    QCOMPARE(window_->Page->textCursor().selectedText(), QStringLiteral("звездочёт"));
    QTest::keyClick(window_->FindField, Qt::Key_Return);
    const int second = window_->Page->textCursor().selectionStart();
    QVERIFY2(second > first, "the second hit follows the first");
    QCOMPARE(window_->Page->textCursor().selectedText().toLower(), QStringLiteral("звездочёт"));
    // Past the last hit the search starts again at the top; backwards goes back.
    QTest::keyClick(window_->FindField, Qt::Key_F3);
    // Two hits only, so F3 from the second wraps to the first. Shift+F3 from the first wraps back
    // to the second.
    QCOMPARE(window_->Page->textCursor().selectionStart(), first);
    QTest::keyClick(window_->FindField, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(window_->Page->textCursor().selectionStart(), second);
    // A word the page lacks leaves the mark where it was and says so.
    window_->FindField->setText(QStringLiteral("невидимка"));
    QTest::keyClick(window_->FindField, Qt::Key_Return);
    QVERIFY(window_->statusBar()->currentMessage().contains(QStringLiteral("не найдено")));
    QTest::keyClick(window_->FindField, Qt::Key_Escape);
    QTRY_VERIFY(window_->FindBar->isHidden());
    // Closing the bar gives focus back to the page.
    QVERIFY(window_->Page->hasFocus());
}

void HelpToolsTest::theIndexFiltersAndOpensItsPage() {
    QVERIFY(window_->Index);
    // Tab 1 is the index when the document has one, and its label carries an "&" mnemonic.
    QCOMPARE(window_->Side->tabText(1), QStringLiteral("&Указатель"));
    QCOMPARE(Titles(window_->Index),
             (QStringList{QStringLiteral("Альфа"), QStringLiteral("Звездочёт"),
                          QStringLiteral("Шрифт")}));
    window_->Side->setCurrentIndex(1);
    window_->IndexFilter->setFocus();
    // The index entry is spelled with "е", so "звёзд" matches nothing. The filter does not treat ё
    // and е as the same letter.
    Type(window_->IndexFilter, QStringLiteral("звёзд"));
    QCOMPARE(Titles(window_->Index), QStringList{});
    window_->IndexFilter->clear();
    // Upper-case input still matches, so the filter ignores case.
    Type(window_->IndexFilter, QStringLiteral("ЗВЕЗ"));
    QCOMPARE(Titles(window_->Index), QStringList{QStringLiteral("Звездочёт")});
    // Return in the filter opens the only visible entry.
    QTest::keyClick(window_->IndexFilter, Qt::Key_Return);
    QTRY_COMPARE(window_->Page->source().path(), QStringLiteral("/second.html"));
    // An item opens its page by Enter in the list too.
    window_->IndexFilter->clear();
    window_->Index->setFocus();
    // With the filter cleared all three rows show again, and row 2 is "Шрифт", which leads to
    // third.html.
    window_->Index->setCurrentRow(2);
    QTest::keyClick(window_->Index, Qt::Key_Return);
    QTRY_COMPARE(window_->Page->source().path(), QStringLiteral("/third.html"));
}

void HelpToolsTest::aDocumentWithoutIndexHasNoIndexTab() {
    std::unique_ptr<HelpWindow> plain(HelpWindow::Create(Doc("azbuka_taro.chm"), desktop_));
    QVERIFY(plain);
    // Without an index the pointer is null, and the side tabs drop to two with search moving to
    // tab 1.
    QVERIFY(!plain->Index);
    QCOMPARE(plain->Side->count(), 2);
    QCOMPARE(plain->Side->tabText(1), QStringLiteral("&Поиск"));
}

void HelpToolsTest::zoomScalesHeadingsAndBodyWithinBounds() {
    const qreal heading = BlockHeight(window_, QStringLiteral("Первая страница"));
    const qreal body = BlockHeight(window_, QStringLiteral("Обычный текст"));
    QVERIFY(heading > 0 && body > 0);
    // Five steps from the starting 100 give 150, so each step adds 10. The wheel test sees the
    // same step size as 110 after one notch.
    for (int i = 0; i < 5; ++i) QTest::keyClick(window_, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(window_->Page->Zoom(), 150);
    // The 1.3 factor leaves room below the exact 1.5 for rounding in laid-out line heights.
    QVERIFY2(BlockHeight(window_, QStringLiteral("Первая страница")) > heading * 1.3,
             "the heading (sized in points) grows");
    QVERIFY2(BlockHeight(window_, QStringLiteral("Обычный текст")) > body * 1.3,
             "the body (sized in pixels) grows");
    // The scale stays with the window when another page is shown.
    window_->Page->setSource(HelpWindow::ObjectUrl(QStringLiteral("third.html")));
    // The third page is measured at the same zoom, proving the scale is kept across navigation.
    QVERIFY(BlockHeight(window_, QStringLiteral("Обычный текст конца")) > body * 1.3);
    window_->Page->backward();
    QTest::keyClick(window_, Qt::Key_0, Qt::ControlModifier);
    // After going back and pressing Ctrl+0, heights must equal the originals exactly. Any drift
    // left by zooming would fail these comparisons.
    QCOMPARE(BlockHeight(window_, QStringLiteral("Первая страница")), heading);
    QCOMPARE(BlockHeight(window_, QStringLiteral("Обычный текст")), body);
    QTest::keyClick(window_, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(BlockHeight(window_, QStringLiteral("Обычный текст")) < body);
    // Forty steps are far more than the range needs, so the zoom must stop at the bound rather
    // than pass it. Ctrl+= zooms in just as Ctrl++ does.
    for (int i = 0; i < 40; ++i) QTest::keyClick(window_, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(window_->Page->Zoom(), ChmBrowser::kMinZoom);
    for (int i = 0; i < 40; ++i) QTest::keyClick(window_, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(window_->Page->Zoom(), ChmBrowser::kMaxZoom);
}

void HelpToolsTest::ctrlWheelZoomsTheWholePage() {
    const qreal body = BlockHeight(window_, QStringLiteral("Обычный текст"));
    const QPoint at = window_->Page->viewport()->rect().center();
    // angleDelta y of 120 is one standard wheel notch. The event goes straight to the viewport,
    // where the page receives wheel input.
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, window_->Page->viewport()->mapToGlobal(at), {}, {0, delta},
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window_->Page->viewport(), &event);
    };
    wheel(120, Qt::ControlModifier);
    QCOMPARE(window_->Page->Zoom(), 110);
    QVERIFY(BlockHeight(window_, QStringLiteral("Обычный текст")) > body);
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    // From 110, two notches down give 90, the same 10 per step as the keys.
    QCOMPARE(window_->Page->Zoom(), 90);
    wheel(120, Qt::NoModifier);  // plain scrolling leaves the size alone
    QCOMPARE(window_->Page->Zoom(), 90);
}

void HelpToolsTest::printingWritesThePageText() {
    window_->Page->setSource(HelpWindow::ObjectUrl(QStringLiteral("second.html")));
    const QString pdf = dir_.path() + QStringLiteral("/page.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        window_->PrintPage(&printer);
    }
    QProcess text;
    // The "-" argument sends the extracted text to standard output. pdftotext must be on the PATH.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY2(text.waitForFinished(30000), "pdftotext (poppler-utils) runs");
    QCOMPARE(text.exitCode(), 0);
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains(QStringLiteral("Потом Звездочёт считает звёзды")),
             qPrintable(printed));
    // Only the page shown is printed, not the first page from history.
    QVERIFY(!printed.contains(QStringLiteral("Первая страница")));
}

void HelpToolsTest::ctrlPOpensThePrintDialog() {
    // The print dialog is modal, so keyClick blocks until it closes. The timer fires inside the
    // dialog's own event loop, records its title and rejects it.
    QString seen;  // the dialog's title; the dialog is gone once answered
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QPrintDialog*>(top); dialog && dialog->isVisible()) {
                seen = dialog->windowTitle();
                dialog->reject();
            }
    });
    poll.start(20);
    QTest::keyClick(window_, Qt::Key_P, Qt::ControlModifier);
    // QTRY waits, because the title is only set once the timer has found the dialog.
    QTRY_COMPARE(seen, QStringLiteral("Печать страницы справки"));
    // Cancelled: the window goes on showing its page.
    QVERIFY(window_->isVisible());
    // Rejecting the dialog must leave both the window and its page as they were.
    QCOMPARE(window_->Page->source().path(), QStringLiteral("/index.html"));
}

// An empty host means a page inside help.chm itself. The path "/index.html" with an empty host
// marks a link the window refused, leaving the first page shown.
void HelpToolsTest::linksToOtherDocuments_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shows");
    QTest::newRow("a sibling by ms-its")
        << QStringLiteral("Азбука") << QStringLiteral("azbuka_taro.chm")
        << QStringLiteral("/index.html") << QStringLiteral("Азбука — начало");
    QTest::newRow("the same document by name")
        << QStringLiteral("Своя") << QString() << QStringLiteral("/third.html")
        << QStringLiteral("Обычный текст конца");
    // Beside the document but not one of the four: nothing opens.
    QTest::newRow("a stranger") << QStringLiteral("Чужой") << QString()
                                << QStringLiteral("/index.html")
                                << QStringLiteral("Первая страница");
    // One of the four, but missing from the folder.
    QTest::newRow("a missing sibling")
        << QStringLiteral("Расклады") << QString() << QStringLiteral("/index.html")
        << QStringLiteral("Первая страница");
}

void HelpToolsTest::linksToOtherDocuments() {
    QFETCH(QString, link);
    QFETCH(QString, host);
    QFETCH(QString, path);
    QFETCH(QString, shows);
    ClickText(window_, link);
    QTRY_COMPARE(window_->Page->source().path(), path);
    QCOMPARE(window_->Page->source().host(), host);
    QVERIFY2(window_->Page->toPlainText().contains(shows),
             qPrintable(window_->Page->toPlainText()));
    // Only refused links should leave the status-bar message. The row for the same document opens
    // /third.html, so it is not checked here.
    if (path == QStringLiteral("/index.html") && host.isEmpty())
        QVERIFY(!window_->statusBar()->currentMessage().isEmpty());
}

// QTEST_MAIN creates the QApplication that the widgets and the print dialog need.
QTEST_MAIN(HelpToolsTest)
#include "help_tools_test.moc"
