// The reading made larger and looked up: text size keys on the memo with the
// separator kept on one line, the reading window following the draws, the
// card window from a place and from the list, the menus by keyboard, Qt's
// own words in Russian and the About window over the main window.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>

#include "deckformat/card_files.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/program_fixture.h"
#include "tests/ui/test_deck.h"
#include "ui/kit/text_zoom.h"
#include "ui/main/Main.h"
#include "ui/main/about.h"
#include "ui/main/card_window.h"
#include "ui/reading/reading_window.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

QString NameOf(int card) {
    const std::string_view name = CardName(card);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

void Key(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(window, static_cast<Qt::Key>(key), modifiers);
}

// Every separator of box (48 "=" at the start of a line) laid out on one
// line; empty when so, else where not.
QString SeparatorsSplit(QPlainTextEdit* box, int* found = nullptr) {
    const QString rule(48, QLatin1Char('='));
    int separators = 0;
    QString split;
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.text().startsWith(rule)) continue;
        ++separators;
        const QTextLayout* layout = block.layout();
        if (layout->lineCount() == 0) continue;  // not laid out: out of view
        if (layout->lineForTextPosition(0).lineNumber() !=
            layout->lineForTextPosition(47).lineNumber())
            split += QStringLiteral("block %1 at %2 pt; ")
                         .arg(block.blockNumber())
                         .arg(box->font().pointSize());
    }
    if (found) *found = separators;
    return split;
}

// How much a separator's signs are squeezed: the letter spacing of the first
// separator of box, 0 when it keeps its natural width.
qreal SeparatorSpacing(QPlainTextEdit* box) {
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.text().startsWith(QString(48, QLatin1Char('=')))) continue;
        const QTextCharFormat format = block.begin().fragment().charFormat();
        return format.fontLetterSpacingType() == QFont::AbsoluteSpacing ? format.fontLetterSpacing()
                                                                        : 0.0;
    }
    return 1000;
}

// The words of text, a rule counting as a word of its own.
QString Words(QString text) {
    const QString rule(48, QLatin1Char('='));
    text.replace(rule, rule + QLatin1Char(' '));
    return text.simplified();
}

// The lines of text that start with a rule and go on past it.
QStringList GluedRules(const QString& text) {
    const QString rule(48, QLatin1Char('='));
    QStringList glued;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(rule) && line.size() > rule.size()) glued << line;
    return glued;
}

}  // namespace

class ReadingViewsTest : public ProgramTest {
    Q_OBJECT

  private slots:
    void textSizeKeysKeepTheSeparatorOnOneLine();
    void separatorFitsInAWiderFont();
    void readingWindowFollowsTheDraws();
    void readingWindowTakesTheTablesKeys();
    void cardWindowOpensFromAPlace();
    void cardWindowShowsAMissingText();
    void cardListOpensAnyCard();
    void menusByKeyboard();
    void qtWordsAreRussian();
    void aboutOpensOverTheMainWindow();

  private:
    void Draw() {
        Click(Button(program_->W(), "BtnStart"));
        Click(Button(program_->W(), "BtnStop"));
    }
};

void ReadingViewsTest::textSizeKeysKeepTheSeparatorOnOneLine() {
    Tmainw& w = program_->W();
    for (int i = 0; i < 3; ++i) Draw();
    QPlainTextEdit* memo = w.MText;
    const QString text = memo->toPlainText();
    QCOMPARE(memo->font().pointSize(), 8);
    int separators = 0;
    QCOMPARE(SeparatorsSplit(memo, &separators), QString());
    QCOMPARE(separators, 3);

    // Up to the bound and no further, the separators on one line all the way.
    int previous = 8;
    for (int step = 0; step < 40; ++step) {
        Key(&w, step % 2 ? Qt::Key_Plus : Qt::Key_Equal);
        const int now = memo->font().pointSize();
        QVERIFY2(now > previous || now == kLargestTextPoints, qPrintable(QString::number(now)));
        previous = now;
        QCOMPARE(SeparatorsSplit(memo), QString());
    }
    QCOMPARE(memo->font().pointSize(), kLargestTextPoints);
    QCOMPARE(memo->toPlainText(), text);  // squeezed, not changed

    for (int step = 0; step < 40; ++step) Key(&w, Qt::Key_Minus);
    QCOMPARE(memo->font().pointSize(), kSmallestTextPoints);
    QCOMPARE(SeparatorsSplit(memo), QString());
    Key(&w, Qt::Key_0);
    QCOMPARE(memo->font().pointSize(), 8);

    // Ctrl+wheel over the memo; a plain wheel only scrolls.
    auto wheel = [memo](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(20, 20);
        QWheelEvent event(at, memo->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(memo->viewport(), &event);
    };
    wheel(120, Qt::ControlModifier);
    QCOMPARE(memo->font().pointSize(), 9);
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    QCOMPARE(memo->font().pointSize(), 7);
    wheel(-120, Qt::NoModifier);
    QCOMPARE(memo->font().pointSize(), 7);

    // A draw at a large size comes in with its separator already fitted.
    for (int step = 0; step < 12; ++step) Key(&w, Qt::Key_Plus);
    QVERIFY(memo->font().pointSize() >= 20);
    Draw();
    QCOMPARE(SeparatorsSplit(memo, &separators), QString());
    QCOMPARE(separators, 4);
    QVERIFY(memo->toPlainText().endsWith(text));
}

void ReadingViewsTest::separatorFitsInAWiderFont() {
    // With only DejaVu Sans, 48 of its "=" are wider than the memo at 8 points.
    Tmainw& w = program_->W();
    for (int i = 0; i < 2; ++i) Draw();
    QPlainTextEdit* memo = w.MText;
    QFont wide(QStringLiteral("DejaVu Sans"));
    wide.setPointSize(8);
    if (!QFontInfo(wide).family().startsWith(QStringLiteral("DejaVu Sans")))
        QSKIP("DejaVu Sans is not installed");
    const int room = memo->viewport()->width() - 2 * int(memo->document()->documentMargin());
    qInfo("48 DejaVu \"=\" take %d px of %d",
          QFontMetrics(wide).horizontalAdvance(QString(48, QLatin1Char('='))), room);
    memo->setFont(wide);
    FitSeparators(memo);
    QCOMPARE(SeparatorsSplit(memo), QString());
}

void ReadingViewsTest::readingWindowFollowsTheDraws() {
    Tmainw& w = program_->W();
    Draw();
    QVERIFY(!w.ReadingWin());
    Key(&w, Qt::Key_T);
    ReadingWindow* reading = w.ReadingWin();
    QVERIFY(reading);
    QVERIFY(reading->isVisible());
    QPlainTextEdit* text = reading->Text();
    QCOMPARE(Words(text->toPlainText()), Words(w.MText->toPlainText()));
    // A window the user sizes, in larger type than the memo.
    QVERIFY(reading->minimumSize() != reading->maximumSize());
    QCOMPARE(text->font().pointSize(), kReadingWindowPoints);
    // Squeezed only while the window is too narrow for the signs.
    QCOMPARE(SeparatorSpacing(text), 0.0);
    QCOMPARE(SeparatorsSplit(text), QString());
    reading->resize(300, 300);
    QCOMPARE(reading->size(), QSize(300, 300));
    QVERIFY2(SeparatorSpacing(text) < 0, qPrintable(QString::number(SeparatorSpacing(text))));
    QCOMPARE(SeparatorsSplit(text), QString());
    reading->resize(800, 300);
    QCOMPARE(SeparatorSpacing(text), 0.0);

    // The memo keeps each rule glued to the next title; the window gives
    // every rule a line of its own, the words the same.
    for (int i = 0; i < 3; ++i) {
        Draw();
        QCOMPARE(Words(text->toPlainText()), Words(w.MText->toPlainText()));
        QCOMPARE(GluedRules(w.MText->toPlainText()).size(), i + 1);
        QCOMPARE(GluedRules(text->toPlainText()), QStringList());
        // A rule ends each entry, the newest one's too.
        QCOMPARE(text->toPlainText().split(QLatin1Char('\n')).count(QString(48, QLatin1Char('='))),
                 i + 2);
    }
    QVERIFY(text->toPlainText().startsWith(QStringLiteral("Расклад самостоятельный\n4.")));
    QCOMPARE(SeparatorsSplit(text), QString());

    // Its own size keys, which leave the memo alone.
    // The clicks on Start and Stop made the main window the active one.
    QApplication::setActiveWindow(reading);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(reading));
    Key(reading, Qt::Key_Plus);
    QCOMPARE(text->font().pointSize(), kReadingWindowPoints + 2);
    QCOMPARE(w.MText->font().pointSize(), 8);
    Key(reading, Qt::Key_0);
    QCOMPARE(text->font().pointSize(), kReadingWindowPoints);

    MenuItem(w, "N2")->trigger();
    QCOMPARE(text->toPlainText(), QString());
    Draw();
    QCOMPARE(Words(text->toPlainText()), Words(w.MText->toPlainText()));
    // Opened again, the same window.
    reading->close();
    MenuItem(w, "ReadingWindowItem")->trigger();
    QCOMPARE(w.ReadingWin(), reading);
    QVERIFY(reading->isVisible());
}

void ReadingViewsTest::readingWindowTakesTheTablesKeys() {
    Tmainw& w = program_->W();
    Draw();
    Key(&w, Qt::Key_T);
    ReadingWindow* reading = w.ReadingWin();
    QVERIFY(reading);
    QVERIFY(GiveKeyboard(reading));
    // The main window's own items run, not copies of them.
    QSignalSpy saved(MenuItem(w, "NJournalSave"), &QAction::triggered);
    QString dialog;
    OnNextModal([&dialog](QWidget* modal) {
        dialog = modal->objectName();
        static_cast<QDialog*>(modal)->reject();
    });
    Key(reading->Text(), Qt::Key_S);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(dialog, QStringLiteral("saveToJournal"));

    QVERIFY(GiveKeyboard(reading));
    Key(reading->Text(), Qt::Key_J);
    QVERIFY(JournalOf(w)->Window());
    QTRY_VERIFY(JournalOf(w)->Window()->isVisible());

    QVERIFY(GiveKeyboard(reading));
    QSignalSpy fresh(MenuItem(w, "N2"), &QAction::triggered);
    Key(reading->Text(), Qt::Key_N);
    QCOMPARE(fresh.count(), 1);
    QCOMPARE(CardsOnTable(w), 0);
    QCOMPARE(reading->Text()->toPlainText(), QString());

    // The text size keys are the window's own.
    Draw();
    QVERIFY(GiveKeyboard(reading));
    Key(reading->Text(), Qt::Key_Minus);
    QCOMPARE(reading->Text()->font().pointSize(), kReadingWindowPoints - 2);
    QCOMPARE(w.MText->font().pointSize(), 8);
}

void ReadingViewsTest::cardWindowOpensFromAPlace() {
    Tmainw& w = program_->W();
    // A back opens nothing, by click or by key: it cannot take the focus.
    QTest::mouseClick(w.Image[1], Qt::LeftButton);
    QVERIFY(!w.CardWin());
    QCOMPARE(w.Image[1]->focusPolicy(), Qt::NoFocus);

    Draw();
    const auto [place, card] = LatestDraw(w);
    QVERIFY(place > 0);
    QLabel* face = w.Image.at(static_cast<std::size_t>(place));
    face->setFocus();
    QVERIFY(face->hasFocus());
    QTest::keyClick(face, Qt::Key_Return);
    CardWindow* window = w.CardWin();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->Card(), card);
    QCOMPARE(window->Title()->text(), NameOf(card));
    QCOMPARE(Classify(window->Picture()), card);
    QCOMPARE(window->Picture()->pixmap().deviceIndependentSize().toSize(), QSize(150, 272));
    // The five meanings, each under its entry title, as a draw reads them:
    // type 9 takes the first line only.
    const QString texts = window->Texts()->toPlainText();
    const char* titles[] = {"Расклад на ситуацию", "Расклад на личность", "Расклад на отношения",
                            "Расклад на \"да\" или \"нет\"", "Расклад самостоятельный"};
    for (int type = 5; type <= 9; ++type) {
        const QString block = QString::fromUtf8(titles[type - 5]) + QLatin1Char('\n') +
                              QString::fromStdString(TextLine1(card, type));
        QVERIFY2(texts.contains(block), qPrintable(texts));
        QCOMPARE(texts.contains(QString::fromStdString(TextLine2(card, type))), type != 9);
    }
    window->close();

    // A click on the face does the same.
    QTest::mouseClick(face, Qt::LeftButton);
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->Card(), card);
    // And on the large card.
    window->close();
    QTest::mouseClick(w.Image[23], Qt::LeftButton);
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(window->Card(), card);
}

void ReadingViewsTest::cardWindowShowsAMissingText() {
    Tmainw& w = program_->W();
    deck_->Remove(TextFileName(kTextPrefix, 17, 6));
    w.findChild<QAction*>("CardMeaningsItem")->trigger();
    CardList* list = w.CardListWin();
    QVERIFY(list && list->isVisible());
    list->List()->setCurrentRow(16);
    QTest::keyClick(list->List(), Qt::Key_Return);
    CardWindow* window = w.CardWin();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->Card(), 17);
    const QStringList lines = window->Texts()->toPlainText().split(QLatin1Char('\n'));
    const qsizetype at = lines.indexOf(QStringLiteral("Расклад на личность"));
    QVERIFY(at >= 0 && at + 1 < lines.size());
    QVERIFY2(lines[at + 1].startsWith(QStringLiteral("Невозможно открыть файл: ")) &&
                 lines[at + 1].endsWith(QStringLiteral("txt_17_6.txt")),
             qPrintable(lines[at + 1]));
    // The other four are there as ever.
    for (int type : {5, 7, 8, 9})
        QVERIFY(
            window->Texts()->toPlainText().contains(QString::fromStdString(TextLine1(17, type))));
}

void ReadingViewsTest::cardListOpensAnyCard() {
    Tmainw& w = program_->W();
    QAction* item = w.findChild<QAction*>("CardMeaningsItem");
    QCOMPARE(w.findChild<QMenu*>("N10")->actions().last(), item);
    item->trigger();
    CardList* list = w.CardListWin();
    QVERIFY(list);
    QListWidget* cards = list->List();
    QCOMPARE(cards->count(), 22);
    for (int card = 1; card <= 22; ++card) QCOMPARE(cards->item(card - 1)->text(), NameOf(card));
    // Down and Enter; then a double click; then the button.
    cards->setFocus();
    cards->setCurrentRow(0);
    QTest::keyClick(cards, Qt::Key_Down);
    QTest::keyClick(cards, Qt::Key_Return);
    QCOMPARE(w.CardWin()->Card(), 2);
    const QRect row = cards->visualItemRect(cards->item(4));
    QVERIFY2(cards->viewport()->rect().contains(row.center()), "the fifth card is out of view");
    // As a real double click comes: a click, then the second press.
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(cards->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(w.CardWin()->Card(), 5);
    cards->setCurrentRow(21);
    list->findChild<QPushButton*>("CardListOpen")->click();
    QCOMPARE(w.CardWin()->Card(), 22);
    QCOMPARE(w.CardWin()->Title()->text(), NameOf(22));
}

void ReadingViewsTest::menusByKeyboard() {
    Tmainw& w = program_->W();
    QMenuBar* bar = w.menuBar();
    // F10 opens the first menu.
    Key(&w, Qt::Key_F10, Qt::NoModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(w.MenuOf[1]));
    QTest::keyClick(w.MenuOf[1], Qt::Key_Escape);
    QTest::keyClick(bar, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // Alt and a menu's letter open that menu; an item's letter runs it.
    QTest::sendKeyEvent(QTest::Click, &w, static_cast<Qt::Key>(0x0422), QStringLiteral("т"),
                        Qt::AltModifier);  // Тип расклада
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(w.MenuOf[4]));
    QTest::sendKeyEvent(QTest::Click, w.MenuOf[4], static_cast<Qt::Key>(0x041B),
                        QStringLiteral("л"), Qt::NoModifier);  // На личность
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(w.N[6]->isChecked());

    // Ctrl+N is «Заново», Ctrl+Q «Выход».
    Draw();
    QCOMPARE(CardsOnTable(w), 1);
    Key(&w, Qt::Key_N);
    QCOMPARE(CardsOnTable(w), 0);
    QSignalSpy closed(&w, &Tmainw::Closed);
    Key(&w, Qt::Key_Q);
    QCOMPARE(closed.count(), 1);
}

void ReadingViewsTest::qtWordsAreRussian() {
    Tmainw& w = program_->W();
    Draw();
    std::unique_ptr<QMenu> menu(w.MText->createStandardContextMenu());
    QStringList words;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) words << action->text().section(QLatin1Char('\t'), 0, 0);
    QVERIFY2(words.contains(QStringLiteral("&Копировать")), qPrintable(words.join(" | ")));
    QVERIFY2(words.contains(QStringLiteral("Выделить всё")), qPrintable(words.join(" | ")));
}

void ReadingViewsTest::aboutOpensOverTheMainWindow() {
    Tmainw& w = program_->W();
    // Wherever the main window is, the About window opens over its middle.
    w.move(w.pos() + QPoint(-200, 120));
    TwAbout& about = program_->About();
    QPoint offset(1000, 1000);
    QTimer::singleShot(0, &about, [&] {
        offset = about.frameGeometry().center() - w.frameGeometry().center();
        about.BtnOK->click();
    });
    w.N[11]->trigger();
    QVERIFY2(std::abs(offset.x()) <= 3 && std::abs(offset.y()) <= 3,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
}

QTEST_MAIN(ReadingViewsTest)
#include "reading_views_test.moc"
