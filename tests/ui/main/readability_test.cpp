// The reading as a user sees it: every text drawn on a background readable at
// a contrast of at least 4.5:1, measured on the real palettes, and the font
// narrow enough for the separator to stay on one line of the memo.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <cmath>

#include "tests/harness/window_harness.h"
#include "tests/ui/program_fixture.h"
#include "tests/ui/test_deck.h"
#include "ui/main/Main.h"
#include "ui/main/about.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// WCAG 2 relative luminance and contrast ratio.
double Luminance(const QColor& colour) {
    // Turns a 0–255 channel into linear light: small values are divided by 12.92, larger ones go
    // through the power curve. For example, 0 gives 0 and 255 gives 1.
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // toRgb is needed because a colour given in another spec must first be turned into red, green
    // and blue values.
    const QColor rgb = colour.toRgb();
    // The weights add up to 1, so white has a luminance of 1 and black a luminance of 0.
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) +
           0.0722 * channel(rgb.blue());
}

// The ratio does not depend on argument order, because the lighter colour always goes on top.
// White on black gives 1.05 / 0.05 = 21. White on #0066CC: the blue's luminance is about 0.139, so
// the ratio is 1.05 / 0.189, about 5.6.
double Contrast(const QColor& a, const QColor& b) {
    double la = Luminance(a);
    double lb = Luminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

// One text colour over one background, with a label used in the log and in the failure message.
struct Pair {
    QString what;
    QColor text;
    QColor background;
};

// The pairs a widget draws with its palette in both the active and the inactive window.
void AddPair(std::vector<Pair>& pairs, const QString& what, const QPalette& palette,
             QPalette::ColorRole text, QPalette::ColorRole background) {
    // Both groups are taken so that a window without focus must stay readable too; the inactive
    // pair's label is marked as such.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        pairs.push_back({what + (group == QPalette::Active ? "" : " (inactive)"),
                         palette.color(group, text), palette.color(group, background)});
}

}  // namespace

class ReadabilityTest : public ProgramTest {
    Q_OBJECT

  private slots:
    void everyTextReachesFourAndAHalfToOne();
    void separatorStaysOnOneLineOfTheMemo();
};

// All pairs are gathered first and then checked in one loop, and each ratio is logged as it is
// checked.
void ReadabilityTest::everyTextReachesFourAndAHalfToOne() {
    Tmainw& w = program_->W();
    TwAbout& about = program_->About();
    std::vector<Pair> pairs;
    using R = QPalette;
    AddPair(pairs, "main window text", w.palette(), R::WindowText, R::Window);
    AddPair(pairs, "GBPic caption", w.findChild<QGroupBox*>("GBPic")->palette(), R::WindowText,
            R::Window);
    AddPair(pairs, "GroupBox1 caption", w.findChild<QGroupBox*>("GroupBox1")->palette(),
            R::WindowText, R::Window);
    for (const char* name : {"BtnStart", "BtnStop"})
        AddPair(pairs, name, Button(w, name)->palette(), R::ButtonText, R::Button);
    auto* memo = w.findChild<QPlainTextEdit*>("MText");
    AddPair(pairs, "MText", memo->palette(), R::Text, R::Base);
    AddPair(pairs, "MText selection", memo->palette(), R::HighlightedText, R::Highlight);
    AddPair(pairs, "menu bar", w.menuBar()->palette(), R::ButtonText, R::Button);
    AddPair(pairs, "menu bar text", w.menuBar()->palette(), R::WindowText, R::Window);
    AddPair(pairs, "menu bar highlighted item", w.menuBar()->palette(), R::HighlightedText,
            R::Highlight);
    // Every menu in the main window is covered, whatever its number; the labels use objectName,
    // which may be empty.
    for (QMenu* menu : w.findChildren<QMenu*>()) {
        const QString name = menu->objectName();
        AddPair(pairs, name + " items", menu->palette(), R::Text, R::Window);
        AddPair(pairs, name + " item text", menu->palette(), R::WindowText, R::Window);
        AddPair(pairs, name + " highlighted item", menu->palette(), R::HighlightedText,
                R::Highlight);
    }
    // The About window paints itself in the button-face colour.
    QCOMPARE(about.backgroundRole(), QPalette::Button);
    // The About window paints itself in the Button role, so its text is measured against the
    // button colour and not against Window.
    const QPalette face = about.palette();
    AddPair(pairs, "wAbout text", face, R::WindowText, R::Button);
    AddPair(pairs, "MAbout", about.findChild<QTextEdit*>("MAbout")->palette(), R::Text, R::Base);
    for (const char* name : {"LbKVOR", "Label1"}) {
        // The colour the label draws its text in.
        const auto* label = about.findChild<QLabel*>(name);
        // These labels draw navy text straight onto the About window. The check pairs their
        // foreground with the window's button face, not with a background of their own.
        const QPalette link = label->palette();
        QCOMPARE(link.color(label->foregroundRole()), QColor(0, 0, 128));
        for (auto group : {R::Active, R::Inactive})
            pairs.push_back(
                {name, link.color(group, label->foregroundRole()), face.color(group, R::Button)});
    }
    AddPair(pairs, "BtnOK", about.findChild<QPushButton*>("BtnOK")->palette(), R::ButtonText,
            R::Button);
    // The box is parented to the main window so that it takes the palette it would show with; it
    // is never shown.
    QMessageBox box(QMessageBox::NoIcon, "Ошибка", "Невозможно открыть файл", QMessageBox::Ok, &w);
    AddPair(pairs, "message box", box.palette(), R::WindowText, R::Window);
    // createStandardContextMenu hands a new menu to the caller, so it is deleted once its colours
    // are read.
    QMenu* memoMenu = memo->createStandardContextMenu();
    AddPair(pairs, "MText context menu", memoMenu->palette(), R::Text, R::Window);
    AddPair(pairs, "MText context menu highlighted item", memoMenu->palette(), R::HighlightedText,
            R::Highlight);
    delete memoMenu;

    for (const Pair& pair : pairs) {
        const double ratio = Contrast(pair.text, pair.background);
        qInfo("%-36s %s on %s  %.2f:1", qPrintable(pair.what), qPrintable(pair.text.name()),
              qPrintable(pair.background.name()), ratio);
        QVERIFY2(ratio >= 4.5,
                 qPrintable(QStringLiteral("%1: %2 on %3 gives %4:1")
                                .arg(pair.what, pair.text.name(), pair.background.name())
                                .arg(ratio, 0, 'f', 2)));
    }
    // The memo is white on the hot-track blue.
    QCOMPARE(memo->palette().color(R::Base), QColor(0x00, 0x66, 0xCC));
    QCOMPARE(memo->palette().color(R::Text), QColor(Qt::white));
}

// Two draws are made so that the memo holds two entries with a separator between them.
void ReadabilityTest::separatorStaysOnOneLineOfTheMemo() {
    Tmainw& w = program_->W();
    auto* memo = w.findChild<QPlainTextEdit*>("MText");
    // Two entries: the separator sits between them, the older title right behind it.
    for (int draw = 0; draw < 2; ++draw) {
        Click(Button(w, "BtnStart"));
        Click(Button(w, "BtnStop"));
    }
    const QString text = memo->toPlainText();
    const QString rule(48, QLatin1Char('='));
    const int first = static_cast<int>(text.indexOf(rule));
    // The separator must have text before it and start right after a newline, so it begins its own
    // line.
    QVERIFY2(first > 0, qPrintable(text));
    QVERIFY(text.at(first - 1) == QLatin1Char('\n'));

    // The caret's rectangle before the first and the last "=" lies on one line.
    QTextCursor cursor(memo->document());
    // Positions first and first + 47 sit before the first and the last of the 48 signs. Equal tops
    // mean no wrap falls between them.
    cursor.setPosition(first);
    const QRect atFirst = memo->cursorRect(cursor);
    cursor.setPosition(first + 47);
    const QRect atLast = memo->cursorRect(cursor);
    QCOMPARE(atLast.top(), atFirst.top());
    QVERIFY(atLast.left() > atFirst.left());
    // And by the layout itself: the 48 signs are in one line of their block.
    const QTextBlock block = memo->document()->findBlock(first);
    const QTextLayout* layout = block.layout();
    const int inBlock = first - block.position();
    QCOMPARE(layout->lineForTextPosition(inBlock).lineNumber(),
             layout->lineForTextPosition(inBlock + 47).lineNumber());

    // The font must cover Cyrillic and be 8 pt. The log line compares the width of the 48 signs
    // with the viewport width minus both document margins.
    const QFont font = memo->font();
    QVERIFY(
        QFontDatabase::writingSystems(QFontInfo(font).family()).contains(QFontDatabase::Cyrillic));
    QCOMPARE(font.pointSize(), 8);
    qInfo("memo font %s %d px; 48 \"=\" take %d px of %d", qPrintable(QFontInfo(font).family()),
          QFontInfo(font).pixelSize(), QFontMetrics(font).horizontalAdvance(rule),
          memo->viewport()->width() - 2 * int(memo->document()->documentMargin()));
}

QTEST_MAIN(ReadabilityTest)
#include "readability_test.moc"
