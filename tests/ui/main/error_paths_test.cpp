// What the window does when the deck lets it down: a missing text, a missing
// picture during a draw or during creation, and a missing candle. The first
// two run the real boxes, the others answer them through the harness.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "deckformat/card_files.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/test_deck.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

QString Memo(Tmainw& w) {
    return w.findChild<QPlainTextEdit*>("MText")->toPlainText();
}

}  // namespace

class ErrorPathsTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { deck_.reset(); }

    void missingTextShowsABoxThatLeavesTheWindowFree();
    void missingLargePictureIsReportedAndTheProgramGoesOn();
    void missingBackDuringCreationStillOpensTheWindow();
    void missingCandleStopsTheWindowBeingBuilt();

  private:
    std::unique_ptr<TempDeck> deck_;
};

void ErrorPathsTest::missingTextShowsABoxThatLeavesTheWindowFree() {
    deck_ = std::make_unique<TempDeck>();
    for (int card = 1; card <= 22; ++card) deck_->Remove(TextFileName(kTextPrefix, card, 6));
    // Real boxes: what the user sees.
    Program p(std::chrono::milliseconds{0}, Boxes::Real);
    Tmainw& w = p.W();
    MenuItem(w, "N6")->trigger();
    Click(Button(w, "BtnStart"));

    // Any event loop run inside the draw would fire this; it then answers the
    // box so that such a draw ends and the test fails rather than hangs.
    bool clickReturned = false;
    bool eventsRanInside = false;
    QTimer::singleShot(0, &w, [&] {
        if (clickReturned) return;
        eventsRanInside = true;
        for (QMessageBox* box : MessageBoxesUp()) box->close();
    });
    Button(w, "BtnStop")->click();
    clickReturned = true;

    // The draw has returned with its box up, unanswered, and the buttons as
    // the failed draw leaves them: no click can reach a half-done draw.
    QVERIFY2(!eventsRanInside, "the draw ran an event loop");
    std::vector<QMessageBox*> boxes = MessageBoxesUp();
    QCOMPARE(boxes.size(), std::size_t{1});
    QMessageBox* first = boxes[0];
    QCOMPARE(first->windowTitle(), QStringLiteral("Ошибка"));
    QCOMPARE(first->text(), QStringLiteral("Невозможно открыть файл"));
    QCOMPARE(first->icon(), QMessageBox::NoIcon);
    QVERIFY(first->button(QMessageBox::Ok));
    // Above the main window, centred on it, and wide enough for its caption;
    // the file it could not open on a second line.
    QCOMPARE(first->parentWidget(), static_cast<QWidget*>(&w));
    QVERIFY(first->isWindow());
    const QString file = first->informativeText();
    QVERIFY2(QRegularExpression(QStringLiteral("/text/txt_\\d+_6\\.txt$")).match(file).hasMatch(),
             qPrintable(file));
    QVERIFY(QFileInfo(file).isAbsolute());
    QVERIFY(first->width() >= MessageBoxTitleWidth(*first));
    QVERIFY((first->geometry().center() - w.geometry().center()).manhattanLength() < 40);
    QCOMPARE(first->windowModality(), Qt::NonModal);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(w.isEnabled());
    QVERIFY(!w.SpreadCommands().Shuffling());
    QCOMPARE(CardsOnTable(w), 1);
    QVERIFY(!Button(w, "BtnStart")->isEnabled());
    QVERIFY(Button(w, "BtnStop")->isEnabled());

    // While the box is up, the window still takes a click on Stop: a second,
    // whole draw runs and shows its own box.
    QTest::qWait(20);
    Click(Button(w, "BtnStop"));
    boxes = MessageBoxesUp();
    QCOMPARE(boxes.size(), std::size_t{2});
    QVERIFY(std::find(boxes.begin(), boxes.end(), first) != boxes.end());
    for (QMessageBox* box : boxes) QCOMPARE(box->text(), QStringLiteral("Невозможно открыть файл"));
    QCOMPARE(CardsOnTable(w), 2);

    // Both close cleanly, and closing them changes nothing.
    for (QMessageBox* box : boxes) QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(MessageBoxesUp().empty());

    // Both cards stay drawn; the reading, the large picture and the buttons are as before.
    QCOMPARE(CardsOnTable(w), 2);
    QCOMPARE(Memo(w), QString());
    QCOMPARE(Classify(w.findChild<QLabel*>("Image23")), int{kDeckLargeBack});
    QVERIFY(!Button(w, "BtnStart")->isEnabled());
    QVERIFY(Button(w, "BtnStop")->isEnabled());

    // With another type the next Stop draws and reads normally.
    MenuItem(w, "N5")->trigger();
    Click(Button(w, "BtnStop"));
    QCOMPARE(CardsOnTable(w), 3);
    QVERIFY(Memo(w).startsWith(QStringLiteral("Расклад на ситуацию\n1.")));
    QVERIFY(Button(w, "BtnStart")->isEnabled());
    QVERIFY(!Button(w, "BtnStop")->isEnabled());
    QVERIFY(MessageBoxesUp().empty());
}

void ErrorPathsTest::missingLargePictureIsReportedAndTheProgramGoesOn() {
    deck_ = std::make_unique<TempDeck>();
    for (int card = 1; card <= 22; ++card) deck_->Remove(LargeFaceName(card));
    // Real boxes: the report blocks the command's handler until answered.
    Program p(std::chrono::milliseconds{0}, Boxes::Real);
    Tmainw& w = p.W();
    Click(Button(w, "BtnStart"));
    Click(Button(w, "BtnStop"));

    // The report is up above the window, which still takes input.
    const std::vector<QMessageBox*> boxes = MessageBoxesUp();
    QCOMPARE(boxes.size(), std::size_t{1});
    QMessageBox* report = boxes[0];
    QCOMPARE(report->icon(), QMessageBox::Critical);
    QCOMPARE(report->windowTitle(), QStringLiteral("Ovlanta \u2013 (22) 00.1"));
    QCOMPARE(report->parentWidget(), static_cast<QWidget*>(&w));
    QCOMPARE(report->windowModality(), Qt::NonModal);
    QVERIFY(w.isEnabled());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(report->width() >= MessageBoxTitleWidth(*report));
    int card = 0;
    for (int n = 1; n <= 22 && !card; ++n) {
        const int shown = Classify(w.findChild<QLabel*>(QStringLiteral("Image%1").arg(n)));
        if (shown >= 1 && shown <= 22) card = shown;
    }
    QVERIFY(card > 0);
    // In Russian: which picture and why; its full path below.
    QCOMPARE(
        report->text(),
        QStringLiteral("Не удаётся показать картинку «card/%1.jpg»: файл не найден.").arg(card));
    QCOMPARE(report->informativeText(),
             QDir(DeckPath(*deck_)).absoluteFilePath(QStringLiteral("card/%1.jpg").arg(card)));
    QTest::mouseClick(report->button(QMessageBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(MessageBoxesUp().empty());
    // The draw got as far as the reading; the large picture stays the back and
    // the command ended before the buttons.
    QVERIFY(Memo(w).startsWith(QStringLiteral("Расклад самостоятельный\n1.Карта %1,").arg(card)));
    QCOMPARE(Classify(w.findChild<QLabel*>("Image23")), int{kDeckLargeBack});
    QCOMPARE(w.findChild<QLabel*>("Image23")->accessibleName(),
             QStringLiteral("Толкуемая карта: рубашка"));
    QVERIFY(Button(w, "BtnStop")->isEnabled());

    // Once the pictures are back, the program carries on with the next draw.
    WriteDeck(deck_->Root());
    Click(Button(w, "BtnStop"));
    QCOMPARE(CardsOnTable(w), 2);
    const int large = Classify(w.findChild<QLabel*>("Image23"));
    QVERIFY(large >= 1 && large <= 22 && large != card);
    QVERIFY(Button(w, "BtnStart")->isEnabled());
    QVERIFY(!Button(w, "BtnStop")->isEnabled());
    QVERIFY(MessageBoxesUp().empty());
}

void ErrorPathsTest::missingBackDuringCreationStillOpensTheWindow() {
    deck_ = std::make_unique<TempDeck>();
    deck_->Remove(kSmallBackFile);
    Program p;
    Tmainw& w = p.W();
    const std::vector<SeenBox> boxes = p.TakeBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes[0].title, QStringLiteral("Ovlanta \u2013 (22) 00.1"));
    QVERIFY(!boxes[0].modal);
    QCOMPARE(boxes[0].parent.data(), static_cast<QWidget*>(&w));
    QCOMPARE(boxes[0].text,
             QStringLiteral("Не удаётся показать картинку «card/0000.jpg»: файл не найден."));
    // The built-in backs stay; the window is up and its activation still ran.
    QVERIFY(w.isVisible());
    for (int n = 1; n <= 22; ++n)
        QCOMPARE(Classify(w.findChild<QLabel*>(QStringLiteral("Image%1").arg(n))),
                 int{kBuiltinBack});
    QCOMPARE(Classify(w.findChild<QLabel*>("Image23")), int{kBuiltinBack});
    QVERIFY(MenuItem(w, "N9")->isChecked());
    QVERIFY(Button(w, "BtnStart")->isEnabled());
    QVERIFY(!Button(w, "BtnStop")->isEnabled());
}

void ErrorPathsTest::missingCandleStopsTheWindowBeingBuilt() {
    deck_ = std::make_unique<TempDeck>(Candle::Missing);
    // The window itself throws, and shows nothing.
    bool thrown = false;
    try {
        FakeDesktop desktop;
        Tmainw w(desktop);
    } catch (const ClipOpenError& e) {
        thrown = true;
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Cannot open AVI"));
    }
    QVERIFY(thrown);
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));

    // Start-up reports it and makes no window.
    {
        Program p;
        QVERIFY(!p.Started());
        const std::vector<SeenBox> boxes = p.TakeBoxes();
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(boxes[0].title, QStringLiteral("Application Error"));
        QCOMPARE(boxes[0].text, QStringLiteral("Cannot open AVI"));
        // Below it, in Russian, where it looked and that the deck comes from the current folder.
        QCOMPARE(boxes[0].informativeText, ClipMissingDetail(DeckPath(*deck_)));
        QVERIFY(boxes[0].informativeText.contains(QDir::toNativeSeparators(DeckPath(*deck_))));
        QVERIFY(boxes[0].informativeText.contains(QStringLiteral("svecha.avi")));
        QVERIFY(boxes[0].informativeText.contains(QStringLiteral("из текущей папки")));
        QCOMPARE(boxes[0].icon, QMessageBox::Critical);
        QVERIFY(!boxes[0].parent);
        QVERIFY(boxes[0].modal);
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
    }

    // The real report is wide enough for "Application Error" in full.
    int width = 0;
    int needed = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        answer.stop();
        width = box->width();
        needed = MessageBoxTitleWidth(*box);
        box->button(QMessageBox::Ok)->click();
    });
    answer.start(10);
    Program real(std::chrono::milliseconds{0}, Boxes::Real);
    QVERIFY(!real.Started());
    QVERIFY(needed > QFontMetrics(QApplication::font()).horizontalAdvance("Application Error"));
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
}

QTEST_MAIN(ErrorPathsTest)
#include "error_paths_test.moc"
