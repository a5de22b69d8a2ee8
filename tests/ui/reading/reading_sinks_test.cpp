// One reading shown by every view of it: the memo, the reading window, the
// text, HTML, OpenDocument and PDF files and paper must hold the same words
// in the same order, and paper must keep each heading with its text.
#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "engine/reading.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "ui/kit/focus_mark.h"
#include "ui/kit/window_fonts.h"
#include "ui/reading/memo_text.h"
#include "ui/reading/paper_dialogs.h"
#include "ui/reading/print_module.h"
#include "ui/reading/reading_export.h"
#include "ui/reading/reading_sheet.h"
#include "ui/reading/reading_table.h"
#include "ui/reading/reading_window.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// A line of about n characters in words of changing lengths.
std::string LongLine(int n, const char* word) {
    std::string line;
    for (int i = 0; static_cast<int>(line.size()) < n; ++i) {
        line += word;
        line += std::to_string(i * 7919 % 1000);
        line += ' ';
    }
    return line;
}

// Three draws of spread type 5 and one of type 9, newest first, one line
// over the memo's limit, as the engine writes them.
ReadingSheet Sheet(int extraLines = 0) {
    ReadingSheet sheet;
    sheet.when = QDateTime(QDate(2024, 3, 5), QTime(14, 30), QTimeZone(3 * 3600));
    sheet.spreadType = 5;
    sheet.spreadCaption = QStringLiteral("На ситуацию");
    sheet.question = QStringLiteral("Что будет с работой?");
    sheet.notes = QStringLiteral("первая заметка\nвторая заметка ") +
                  QString::fromStdString(LongLine(1500, "заметка"));
    sheet.cards = {{3, 1}, {17, 2}, {9, 3}, {12, 4}};
    std::vector<std::string> first{"Первая строка толкования.", LongLine(3000, "слово")};
    for (int i = 0; i < extraLines; ++i) first.push_back("Строка " + std::to_string(i));
    std::string reading = BuildEntry(5, 1, first);
    reading = PrependEntry(BuildEntry(5, 2, {"Вторая карта говорит о пути."}), reading);
    reading = PrependEntry(BuildEntry(5, 3, {"Третья карта.", "Её второй абзац."}), reading);
    reading = PrependEntry(BuildEntry(9, 4, {"Своё толкование одной строкой."}), reading);
    sheet.reading = reading;
    return sheet;
}

// The words, whitespace of any kind and length between them made one space.
QString Words(const QString& text) {
    return text.simplified();
}

// Text out of markup: tags become spaces, the entities their letters.
QString Untagged(QString markup) {
    markup.remove(QRegularExpression(QStringLiteral("<head>.*</head>"),
                                     QRegularExpression::DotMatchesEverythingOption));
    markup.replace(QRegularExpression(QStringLiteral("<text:s[^>]*/>")), QStringLiteral(" "));
    // Paragraph-level tags part words; character-level ones (spans) do not.
    markup.replace(QRegularExpression(QStringLiteral("</?(p|h\\d|br|li|ol|text:p|text:h|"
                                                     "text:line-break|body|html)[^>]*>")),
                   QStringLiteral(" "));
    markup.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    markup.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    markup.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    markup.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    markup.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    markup.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    markup.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return markup;
}

// pdftotext's text with the page numbers print() puts at each page's foot left out.
QString PaperText(const QString& pdf) {
    QStringList pages = PdfText(pdf).split(QLatin1Char('\f'));
    for (QString& page : pages) {
        QStringList lines = page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty()) lines.removeLast();
        static const QRegularExpression number(QStringLiteral("^\\s*\\d+\\s*$"));
        if (!lines.isEmpty() && number.match(lines.constLast()).hasMatch()) lines.removeLast();
        page = lines.join(QLatin1Char('\n'));
    }
    return pages.join(QLatin1Char('\f'));
}

QString Exported(const QTextDocument& doc, ExportFormat format, const QString& path) {
    QString reason;
    if (!ExportDocument(doc, format, path, reason)) return QStringLiteral("failed: ") + reason;
    switch (format) {
        case ExportFormat::Text:
            return QString::fromUtf8(ReadBytes(path));
        case ExportFormat::Html:
            return Untagged(QString::fromUtf8(ReadBytes(path)));
        case ExportFormat::Odt: {
            QProcess unzip;
            unzip.start(QStringLiteral("unzip"),
                        {QStringLiteral("-p"), path, QStringLiteral("content.xml")});
            unzip.waitForFinished(30000);
            return Untagged(QString::fromUtf8(unzip.readAllStandardOutput()));
        }
        case ExportFormat::Pdf:
            return PaperText(path);
    }
    return {};
}

// The part of a document's words between two headings.
QString Between(const QString& words, const QString& from, const QString& to) {
    const qsizetype start = words.indexOf(from);
    const qsizetype end = words.indexOf(to, start);
    if (start < 0 || end < 0) return {};
    return words.mid(start + from.size(), end - start - from.size()).trimmed();
}

}  // namespace

class ReadingSinksTest : public QObject {
    Q_OBJECT

  private slots:
    void everySinkHasTheSameWords();
    void separatorStandsApartFromTheTitle();
    void noHeadingEndsAPage();
    void htmlNamesARealFace();
    void odtHeadingsAreHeadings();
    void spreadPictureIsLightOnPaper();
    void previewIsWorkedByKeyboard();
    void printingWithoutItsModuleSaysWhy_data();
    void printingWithoutItsModuleSaysWhy();
    void cleanup();

  private:
    QTemporaryDir dir_;
    FakeDesktop desktop_;
};

void ReadingSinksTest::cleanup() {
    UseBuiltPrintModule();
    desktop_.TakeBoxes();
}

void ReadingSinksTest::everySinkHasTheSameWords() {
    const ReadingSheet sheet = Sheet();
    const auto doc = ReadingDocument(sheet);
    const QString text = Words(Exported(*doc, ExportFormat::Text, dir_.filePath("r.txt")));
    QVERIFY(text.contains(sheet.question));
    QVERIFY(text.contains(QStringLiteral("вторая заметка")));
    struct Sink {
        const char* name;
        QString words;
    };
    const QString printed = dir_.filePath("printed.pdf");
    QVERIFY(
        PrintThroughPreview(printed, [this, &doc] { PrintWithPreview(desktop_, *doc, nullptr); }));
    const Sink sinks[] = {
        {"html", Words(Exported(*doc, ExportFormat::Html, dir_.filePath("r.html")))},
        {"odt", Words(Exported(*doc, ExportFormat::Odt, dir_.filePath("r.odt")))},
        {"pdf", Words(Exported(*doc, ExportFormat::Pdf, dir_.filePath("r.pdf")))},
        {"print", Words(PaperText(printed))},
    };
    for (const Sink& sink : sinks) {
        if (sink.words == text) continue;
        qsizetype at = 0;
        while (at < text.size() && at < sink.words.size() && text[at] == sink.words[at]) ++at;
        QFAIL(qPrintable(QStringLiteral("%1 parts from the text file at %2:\n%3\n---\n%4")
                             .arg(QLatin1String(sink.name))
                             .arg(at)
                             .arg(text.mid(at - 80, 200), sink.words.mid(at - 80, 200))));
    }

    // The memo and the reading window show the reading alone; the memo keeps
    // the rule glued to the next title, as it fits its width exactly, and the
    // window gives the rule a line of its own.
    QPlainTextEdit memo;
    memo.setPlainText(MemoText(sheet.reading));
    ReadingWindow window(nullptr);
    window.ShowText(MemoText(sheet.reading));
    const QString reading = Between(text, QStringLiteral("Толкование"), QStringLiteral("Заметки"));
    QVERIFY(!reading.isEmpty());
    for (const QString& shown : {memo.toPlainText(), window.Text()->toPlainText()}) {
        QString words = shown;
        words.replace(kSeparatorLine, kSeparatorLine + QLatin1Char(' '));
        QCOMPARE(Words(words), reading);
    }
    const QStringList lines = window.Text()->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.filter(kSeparatorLine).size(), 3);
    for (const QString& line : lines.filter(kSeparatorLine)) QCOMPARE(line, kSeparatorLine);
}

void ReadingSinksTest::separatorStandsApartFromTheTitle() {
    const auto doc = ReadingDocument(Sheet());
    for (const auto& [format, file] :
         {std::pair{ExportFormat::Pdf, "s.pdf"}, std::pair{ExportFormat::Text, "s.txt"}}) {
        const QString text = Exported(*doc, format, dir_.filePath(file));
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\\n\\f]")));
        QCOMPARE(lines.filter(kSeparatorLine).size(), 3);
        for (const QString& title : {QStringLiteral("Расклад на ситуацию")})
            QCOMPARE(lines.filter(title).size(), 3);
        for (const QString& line : lines.filter(kSeparatorLine))
            QCOMPARE(line.trimmed(), kSeparatorLine);
    }
}

void ReadingSinksTest::noHeadingEndsAPage() {
    // Lines added to the first entry move everything after it down the
    // page, a line at a time, so some heading comes to every page's foot.
    const QStringList headings{QStringLiteral("Карты"), QStringLiteral("Толкование"),
                               QStringLiteral("Заметки"), QStringLiteral("Расклад на ситуацию"),
                               QStringLiteral("Расклад самостоятельный")};
    for (int extra = 0; extra < 60; extra += 2) {
        const auto doc = ReadingDocument(Sheet(extra));
        const QString path = dir_.filePath(QStringLiteral("h%1.pdf").arg(extra));
        const QStringList pages = Exported(*doc, ExportFormat::Pdf, path).split(QLatin1Char('\f'));
        QVERIFY(pages.size() > 1);
        for (const QString& page : pages) {
            const QString last = page.trimmed().section(QLatin1Char('\n'), -1).trimmed();
            QVERIFY2(!headings.contains(last),
                     qPrintable(QStringLiteral("%1 lines: «%2» ends a page").arg(extra).arg(last)));
        }
    }
}

void ReadingSinksTest::spreadPictureIsLightOnPaper() {
    // The picture every sink takes, as the document holds it: the table under
    // the cards is paper, not a block of ink.
    const auto doc = ReadingDocument(Sheet());
    const QImage picture =
        doc->resource(QTextDocument::ImageResource, QUrl(SpreadPictureName(0))).value<QImage>();
    QVERIFY(!picture.isNull());
    qint64 lightness = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) lightness += picture.pixelColor(x, y).lightness();
    const double mean = static_cast<double>(lightness) / (picture.width() * picture.height());
    QVERIFY2(mean > 220, qPrintable(QString::number(mean)));
    // The places still show where cards would lie.
    const QColor place = picture.pixelColor(PlaceTopLeft(22) * 2);
    QVERIFY2(place.lightness() < picture.pixelColor(2, 2).lightness(), qPrintable(place.name()));
}

void ReadingSinksTest::htmlNamesARealFace() {
    const auto doc = ReadingDocument(Sheet());
    const QString path = dir_.filePath("f.html");
    QString reason;
    QVERIFY(ExportDocument(*doc, ExportFormat::Html, path, reason));
    const QString html = QString::fromUtf8(ReadBytes(path));
    const QRegularExpressionMatch body =
        QRegularExpression(QStringLiteral("<body style=\"[^\"]*font-family:([^;\"]*)")).match(html);
    QVERIFY2(body.hasMatch(), qPrintable(html.left(600)));
    const QString families = body.captured(1);
    QVERIFY2(families.contains(WindowFont().family()), qPrintable(families));
    QVERIFY2(families.trimmed().endsWith(QStringLiteral("sans-serif")), qPrintable(families));
    QVERIFY2(!families.contains(QStringLiteral("'Sans Serif'")), qPrintable(families));
}

void ReadingSinksTest::odtHeadingsAreHeadings() {
    // A word processor's outline lists them: each heading of the document,
    // in order and at its level, and nothing else.
    const auto doc = ReadingDocument(Sheet());
    QStringList expected;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level > 0)
            expected << QStringLiteral("%1 %2").arg(level).arg(block.text().simplified());
    }
    QVERIFY(expected.size() >= 4);
    const QString path = dir_.filePath("h.odt");
    QString reason;
    QVERIFY(ExportDocument(*doc, ExportFormat::Odt, path, reason));
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), path, QStringLiteral("content.xml")});
    QVERIFY(unzip.waitForFinished(30000));
    const QString content = QString::fromUtf8(unzip.readAllStandardOutput());
    QStringList found;
    static const QRegularExpression heading(
        QStringLiteral("<text:h[^>]*text:outline-level=\"(\\d)\"[^>]*>(.*?)</text:h>"),
        QRegularExpression::DotMatchesEverythingOption);
    for (auto it = heading.globalMatch(content); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found << QStringLiteral("%1 %2").arg(m.captured(1), Untagged(m.captured(2)).simplified());
    }
    QCOMPARE(found, expected);
    // Still a document: the type first and stored, as readers look for it.
    QProcess list;
    list.start(QStringLiteral("unzip"), {QStringLiteral("-v"), path});
    QVERIFY(list.waitForFinished(30000));
    const QStringList rows =
        QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'));
    QVERIFY(rows.size() > 3);
    QVERIFY2(
        rows[3].contains(QStringLiteral("Stored")) && rows[3].endsWith(QStringLiteral("mimetype")),
        qPrintable(rows[3]));
}

void ReadingSinksTest::previewIsWorkedByKeyboard() {
    const auto doc = ReadingDocument(Sheet(120));
    // What the keys did, looked at once the preview has closed.
    struct Seen {
        int pages = 0;
        qreal zoom = 0, larger = 0, smaller = 0;
        bool fitted = false;
        int next = 0, back = 0;
        QStringList tabbed;   // the toolbar's buttons Tab reached, marked
        QString unmarked;     // a control that had the focus without the mark
        QString printDialog;  // what Ctrl+P brought up
        bool closed = false;
    } seen;
    auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
    };
    OnNextModal([&](QWidget* modal) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
        if (!preview || !GiveKeyboard(preview)) return;
        auto* view = preview->findChild<QPrintPreviewWidget*>();
        auto* mark = preview->findChild<FocusMark*>(QStringLiteral("FocusMark"));
        seen.pages = view->pageCount();
        seen.zoom = view->zoomFactor();
        press(Qt::Key_Plus, Qt::ControlModifier);
        seen.larger = view->zoomFactor();
        press(Qt::Key_Minus, Qt::ControlModifier);
        press(Qt::Key_Minus, Qt::ControlModifier);
        seen.smaller = view->zoomFactor();
        press(Qt::Key_0, Qt::ControlModifier);
        seen.fitted = view->zoomMode() == QPrintPreviewWidget::FitInView;
        press(Qt::Key_PageDown);
        seen.next = view->currentPage();
        press(Qt::Key_PageUp);
        seen.back = view->currentPage();
        // Tab once round the window: every control it reaches is marked.
        QSet<QWidget*> reached;
        for (int step = 0; step < 40; ++step) {
            press(Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            if (reached.contains(focus)) break;
            reached.insert(focus);
            if (!focus || !mark || mark->Marked() != focus) {
                seen.unmarked = focus ? QString::fromLatin1(focus->metaObject()->className())
                                      : QStringLiteral("(none)");
                break;
            }
            if (auto* button = qobject_cast<QToolButton*>(focus); button && button->defaultAction())
                seen.tabbed << button->defaultAction()->text();
        }
        // The print button's key brings up the printing dialog; cancelled,
        // the preview stays.
        auto* watch = new QTimer(preview);
        QObject::connect(watch, &QTimer::timeout, preview, [&seen, preview, watch] {
            QWidget* asked = QApplication::activeModalWidget();
            if (!asked || asked == preview) return;
            watch->stop();
            seen.printDialog = QString::fromLatin1(asked->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(asked)) dialog->reject();
        });
        watch->start(10);
        press(Qt::Key_P, Qt::ControlModifier);
        if (!preview->isVisible() || !GiveKeyboard(preview)) return;
        press(Qt::Key_Escape);
        seen.closed = !preview->isVisible();
    });
    PrintWithPreview(desktop_, *doc, nullptr);
    QVERIFY2(seen.pages > 2, qPrintable(QString::number(seen.pages)));
    QVERIFY2(seen.larger > seen.zoom,
             qPrintable(QStringLiteral("%1 %2").arg(seen.zoom).arg(seen.larger)));
    QVERIFY(seen.smaller < seen.larger);
    QVERIFY(seen.fitted);
    QCOMPARE(seen.next, 2);
    QCOMPARE(seen.back, 1);
    QCOMPARE(seen.unmarked, QString());
    // (The first and previous page buttons are greyed on the first page.)
    for (const char* action : {"Zoom in", "Zoom out", "Fit page", "Next page"})
        QVERIFY2(seen.tabbed.contains(QCoreApplication::translate("QPrintPreviewDialog", action)),
                 qPrintable(seen.tabbed.join(QStringLiteral(" | "))));
    QVERIFY2(!seen.printDialog.isEmpty(), "Ctrl+P brought up nothing");
    QVERIFY(seen.closed);
}

// A package missing the module, a file that is no library, a module of
// another version: printing says so in a box and the program goes on.
void ReadingSinksTest::printingWithoutItsModuleSaysWhy_data() {
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("reason");
    const QString missing = dir_.filePath("none/ovlanta-print.so");
    const QString notLibrary = dir_.filePath("ovlanta-print.so");
    QFile text(notLibrary);
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("not a library\n") > 0);
    const QString otherLibrary =
        QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
    QVERIFY(QFile::exists(otherLibrary));
    QTest::newRow("missing")
        << missing
        << QStringLiteral("модуль печати ovlanta-print.so не найден (искали «%1»)").arg(missing);
    QTest::newRow("not a library")
        << notLibrary << QStringLiteral("модуль печати «%1» не загружается (").arg(notLibrary);
    QTest::newRow("no entry point")
        << otherLibrary
        << QStringLiteral("модуль печати «%1» не той версии, что программа").arg(otherLibrary);
}

void ReadingSinksTest::printingWithoutItsModuleSaysWhy() {
    QFETCH(QString, module);
    QFETCH(QString, reason);
    UsePrintModule(module);
    const auto doc = ReadingDocument(Sheet());
    // A preview that did come up is closed and named, so the test ends.
    QString shown;
    QObject guard;
    QTimer::singleShot(3000, &guard, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = modal->objectName();
            modal->close();
        }
    });
    QWidget owner;
    PrintWithPreview(desktop_, *doc, &owner);
    QCOMPARE(shown, QString());
    const std::vector<SeenBox> boxes = desktop_.TakeBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QVERIFY2(boxes[0].text.startsWith(QStringLiteral("Печать недоступна: ") + reason),
             qPrintable(boxes[0].text));
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes[0].parent.data(), &owner);
}

QTEST_MAIN(ReadingSinksTest)
#include "reading_sinks_test.moc"
