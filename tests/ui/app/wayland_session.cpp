// The windows on a real Wayland compositor (run by wayland_test.sh under a
// headless weston with QT_QPA_PLATFORM=wayland): the program's two windows
// as start-up makes them, a card drawn by clicking Start and Stop, the
// About box and an error report shown and answered, the candle playing, and
// the main window closed. Exits with 0 only when all of that held.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "deckformat/card_files.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/test_deck.h"
#include "ui/kit/animate.h"
#include "ui/main/about.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

int failures = 0;

void Expect(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    std::fflush(stdout);
    failures += ok ? 0 : 1;
}

void Run() {
    TempDeck deck;
    Expect(QGuiApplication::platformName() == QLatin1String("wayland"),
           "the program runs on the wayland platform plugin");

    // Real boxes: on this platform they are what is being tried.
    Program p(std::chrono::milliseconds{0}, Boxes::Real);
    Tmainw& w = p.W();
    Expect(QTest::qWaitForWindowExposed(&w), "the main window is shown");
    // A headless weston has no seat, so it never gives the window the focus a
    // desktop compositor gives a new window; activate it as that focus would.
    if (!QTest::qWaitFor([&] { return w.isActiveWindow(); }, 2000)) {
        std::printf("note: the compositor did not activate the window; activating it here\n");
        QApplication::setActiveWindow(&w);
    }
    Expect(w.isActiveWindow(), "the main window is active");
    Expect(MenuItem(w, "N9")->isChecked(), "the activation checked type 9");
    const QSize fixed = w.size();
    Expect(w.minimumSize() == fixed && w.maximumSize() == fixed, "the window keeps its fixed size");

    Click(Button(w, "BtnStart"));
    Click(Button(w, "BtnStop"));
    Expect(CardsOnTable(w) == 1, "Start and Stop drew one card onto the table");
    const int large = Classify(w.findChild<QLabel*>("Image23"));
    Expect(large >= 1 && large <= 22, "the large picture shows the drawn card");
    Expect(w.findChild<QPlainTextEdit*>("MText")->toPlainText().startsWith(
               QStringLiteral("Расклад самостоятельный\n1.Карта %1,").arg(large)),
           "the memo holds the card's reading");

    // The candle plays: its frame moves on within a few of its intervals.
    auto* candle = w.findChild<Animate*>("Animate1");
    const int frame = candle->CurrentFrame();
    Expect(QTest::qWaitFor([&] { return candle->CurrentFrame() != frame; }, 5000),
           "the candle plays");

    // The About window, shown modally from the menu, and closed.
    QTimer::singleShot(200, [&] {
        Expect(p.About().isVisible(), "the About window is shown");
        p.About().close();
    });
    MenuItem(w, "N11")->trigger();

    // A message box: the next draw finds no text for its card.
    for (int card = 1; card <= 22; ++card) deck.Remove(TextFileName(kTextPrefix, card, 9));
    Click(Button(w, "BtnStart"));
    Click(Button(w, "BtnStop"));
    std::vector<QMessageBox*> boxes;
    const bool up = QTest::qWaitFor([&] { return !(boxes = MessageBoxesUp()).empty(); }, 5000);
    Expect(up && boxes.size() == 1 &&
               boxes[0]->text() == QStringLiteral("Невозможно открыть файл") &&
               QTest::qWaitForWindowExposed(boxes[0]),
           "a missing text shows its message box");
    if (!boxes.empty()) QTest::mouseClick(boxes[0]->button(QMessageBox::Ok), Qt::LeftButton);
    Expect(QTest::qWaitFor([] { return MessageBoxesUp().empty(); }, 5000),
           "its OK button closes it");
    Expect(CardsOnTable(w) == 2, "the second card is drawn all the same");

    // Two cards unsaved: closing asks first, and «Не сохранять» lets them go.
    bool asked = false;
    QTimer::singleShot(200, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        asked = modal && modal->objectName() == QStringLiteral("quitQuestion");
        if (auto* discard = modal ? modal->findChild<QPushButton*>("discard") : nullptr)
            discard->click();
    });
    w.close();
    Expect(asked, "closing with an unsaved reading asks first");
    Expect(!w.isVisible(), "the main window closes");
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    try {
        Run();
    } catch (const std::exception& e) {
        std::printf("FAIL: %s\n", e.what());
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
