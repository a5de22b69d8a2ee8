// What the window does when the deck lets it down: a missing text, a missing
// picture during a draw or during creation, and a missing candle.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "tests/ui/test_deck.h"
#include "tests/ui/ui_test_support.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

int CardsOnTable(Tmainw& w) {
    int cards = 0;
    for (int n = 1; n <= 22; ++n) {
        const int shown = Classify(w.findChild<QLabel*>(QStringLiteral("Image%1").arg(n)));
        cards += shown >= 1 && shown <= 22;
    }
    return cards;
}

QString Memo(Tmainw& w) {
    return w.findChild<QPlainTextEdit*>("MText")->toPlainText();
}

}  // namespace

class ErrorPathsTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { deck_.reset(); }

    void missingTextIsReportedWithoutBlockingTheWindow();
    void missingLargePictureIsReportedAndTheProgramGoesOn();
    void missingBackDuringCreationStillOpensTheWindow();
    void missingCandleStopsTheWindowBeingBuilt();

  private:
    std::unique_ptr<DeckDir> deck_;
};

void ErrorPathsTest::missingTextIsReportedWithoutBlockingTheWindow() {
    deck_ = std::make_unique<DeckDir>();
    for (int card = 1; card <= 22; ++card)
        deck_->Remove(QStringLiteral("text/txt_%1_6.txt").arg(card));
    Program p = StartProgram();
    Tmainw& w = *p.mainw;
    MenuItem(w, "N6")->trigger();
    Click(Button(w, "BtnStart"));

    // While the first box is up, the window still takes a click on Stop: a
    // second draw runs and shows its own box, and both close cleanly.
    std::shared_ptr<SeenBox> second;
    auto first = AnswerNextBox(&w, [&](QMessageBox*) {
        second = AnswerNextBox(&w);
        Click(Button(w, "BtnStop"));
    });
    Click(Button(w, "BtnStop"));

    QVERIFY(first->shown);
    QCOMPARE(first->title, QStringLiteral("Ошибка"));
    QCOMPARE(first->text, QStringLiteral("Невозможно открыть файл"));
    QCOMPARE(first->icon, int{QMessageBox::NoIcon});
    QVERIFY(!first->hadParent);
    QVERIFY(first->mainEnabled);
    QVERIFY(!first->applicationModal);
    QVERIFY(second && second->shown);
    QCOMPARE(second->text, QStringLiteral("Невозможно открыть файл"));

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
}

void ErrorPathsTest::missingLargePictureIsReportedAndTheProgramGoesOn() {
    deck_ = std::make_unique<DeckDir>();
    for (int card = 1; card <= 22; ++card) deck_->Remove(QStringLiteral("card/%1.jpg").arg(card));
    Program p = StartProgram();
    Tmainw& w = *p.mainw;
    Click(Button(w, "BtnStart"));
    auto report = AnswerNextBox(&w);
    Click(Button(w, "BtnStop"));

    QVERIFY(report->shown);
    QCOMPARE(report->icon, int{QMessageBox::Critical});
    QCOMPARE(report->title, QStringLiteral("Ovlanta \u2013 (22) 00.1"));
    int card = 0;
    for (int n = 1; n <= 22 && !card; ++n) {
        const int shown = Classify(w.findChild<QLabel*>(QStringLiteral("Image%1").arg(n)));
        if (shown >= 1 && shown <= 22) card = shown;
    }
    QVERIFY(card > 0);
    QVERIFY2(report->text.contains(QStringLiteral("card/%1.jpg").arg(card)),
             qPrintable(report->text));
    // The draw got as far as the reading; the large picture stays the back and
    // the command ended before the buttons.
    QVERIFY(Memo(w).startsWith(QStringLiteral("Расклад самостоятельный\n1.Карта %1,").arg(card)));
    QCOMPARE(Classify(w.findChild<QLabel*>("Image23")), int{kDeckLargeBack});
    QCOMPARE(w.findChild<QLabel*>("Image23")->accessibleName(),
             QStringLiteral("Толкуемая карта: рубашка"));
    QVERIFY(Button(w, "BtnStop")->isEnabled());

    // Once the pictures are back, the program carries on with the next draw.
    WriteDeck(deck_->Path());
    Click(Button(w, "BtnStop"));
    QCOMPARE(CardsOnTable(w), 2);
    const int large = Classify(w.findChild<QLabel*>("Image23"));
    QVERIFY(large >= 1 && large <= 22 && large != card);
    QVERIFY(Button(w, "BtnStart")->isEnabled());
    QVERIFY(!Button(w, "BtnStop")->isEnabled());
}

void ErrorPathsTest::missingBackDuringCreationStillOpensTheWindow() {
    deck_ = std::make_unique<DeckDir>();
    deck_->Remove(QStringLiteral("card/0000.jpg"));
    auto report = AnswerNextBox(nullptr);
    Program p = StartProgram();
    Tmainw& w = *p.mainw;
    QVERIFY(report->shown);
    QCOMPARE(report->icon, int{QMessageBox::Critical});
    QVERIFY2(report->text.contains(QStringLiteral("card/0000.jpg")), qPrintable(report->text));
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
    deck_ = std::make_unique<DeckDir>(false);
    bool thrown = false;
    try {
        Tmainw w;
    } catch (const ClipOpenError& e) {
        thrown = true;
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Cannot open AVI"));
    }
    QVERIFY(thrown);
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
}

QTEST_MAIN(ErrorPathsTest)
#include "error_paths_test.moc"
