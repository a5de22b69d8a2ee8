// Every window the program opens, on a desktop of two screens scaled to
// 125 %: a 1366 x 768 laptop (1093 x 614 once scaled) and a monitor to its
// right. Each window fits on the laptop with its buttons, the print
// preview showing its print and close buttons; each opens over
// the main window on the main window's screen; each keeps the place the
// user gave it for the next run, unless that place is on no screen any more.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>

#include "tests/harness/window_harness.h"
#include "tests/ui/help/chm_fixture.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/program_fixture.h"
#include "tests/ui/screens.h"
#include "tests/ui/test_deck.h"
#include "ui/help/help_processes.h"
#include "ui/kit/window_place.h"
#include "ui/main/card_window.h"
#include "ui/reading/reading_window.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// The windows, by what opens them.
const char* const kWindows[] = {"journal", "reading",    "card list",     "card",
                                "about",   "save",       "manual spread", "print preview",
                                "export",  "help viewer"};

QString Describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What of window lies off its screen's free area: its frame, and each
// button it shows that is off the screen or outside the window.
QString OffScreen(QWidget* window) {
    const QRect available = window->screen()->availableGeometry();
    QStringList off;
    if (!available.contains(window->frameGeometry()))
        off << QStringLiteral("frame %1 on %2")
                   .arg(Describe(window->frameGeometry()), Describe(available));
    const QRect client(window->mapToGlobal(QPoint()), window->size());
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window)) continue;
        const QRect shown(button->mapToGlobal(QPoint()), button->size());
        if (!available.contains(shown) || !client.contains(shown))
            off << QStringLiteral("button «%1» %2").arg(button->text(), Describe(shown));
    }
    return off.join(QStringLiteral("; "));
}

// True when no ancestor clips any of control: a scroll area shows it whole.
bool WhollyInView(QWidget* control) {
    QRect rect = control->rect();
    for (QWidget* w = control; w->parentWidget(); w = w->parentWidget()) {
        rect.translate(w->pos());
        if (!w->parentWidget()->rect().contains(rect)) return false;
    }
    return true;
}

// Moves the main window to `to` on the screen named `screen`, and waits
// until it has taken the size that screen leaves it.
void MoveWindow(Tmainw& w, QPoint to, const QString& screen) {
    w.move(to);
    QTRY_COMPARE(w.screen()->name(), screen);
    // The window system's news of the move, and the fit the new screen asks.
    QCoreApplication::processEvents();
    QTRY_COMPARE(w.size(), w.minimumSize());
}

// Buttons a window shows whatever its width, by the start of their words:
// what a user cannot do without, kept out of a narrow toolbar's » menu.
const std::map<QString, QStringList> kAlwaysShown{
    {QStringLiteral("print preview"), {QStringLiteral("Печать"), QStringLiteral("Закрыть")}}};

// Which of words no button window shows starts with.
QStringList NotShown(QWidget* window, const QStringList& words) {
    QStringList missing;
    for (const QString& word : words) {
        bool shown = false;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
            shown = shown || (button->isVisibleTo(window) &&
                              button->text().remove(QLatin1Char('&')).startsWith(word));
        if (!shown) missing << word;
    }
    return missing;
}

}  // namespace

class WindowScreensTest : public ProgramTest {
    Q_OBJECT

  public:
    WindowScreensTest() : ProgramTest(DataFolder::Fresh) {}

  private slots:
    void initTestCase();
    void everyWindowFitsTheLaptopWithItsButtons_data();
    void everyWindowFitsTheLaptopWithItsButtons();
    void everyWindowOpensOverTheMainWindowOnItsScreen_data();
    void everyWindowOpensOverTheMainWindowOnItsScreen();
    void everyWindowKeepsItsOwnPlaceForTheNextRun();
    void placeOnAnUnpluggedMonitorIsNotUsed();
    void helpViewerIsToldThePlaceOfItsWindow();
    void mainWindowScrollsOnlyWhereTheScreenIsTooShort();

  protected:
    void Prepare() override;

  private:
    // Opens the window `name`, runs look on it while it is up, and closes it.
    void Visit(const QString& name, const std::function<void(QWidget*)>& look);
    // A new run of the program on the same deck and folders.
    void Restart();

    QTemporaryDir fixtures_;
    QByteArray help_;  // a real help document, for the deck's help.chm
};

void WindowScreensTest::initTestCase() {
    if (!SetScreens({kLaptop, kMonitor})) QSKIP("needs the offscreen platform's screens");
    QVERIFY(qFuzzyCompare(ScreenNamed(kLaptop.name)->devicePixelRatio(), 1.25));
    QVERIFY(fixtures_.isValid());
    QString error;
    const QString path = fixtures_.filePath(QStringLiteral("help.chm"));
    QVERIFY2(CompileHelp(TwoPageHelp(QStringLiteral("Как пользоваться")), path, error),
             qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    help_ = file.readAll();
}

void WindowScreensTest::Prepare() {
    deck_->Write("Help\\help.chm", std::vector<std::uint8_t>(help_.begin(), help_.end()));
    // The program comes up on the laptop, its primary screen.
    QCOMPARE(program_->W().screen()->name(), kLaptop.name);
}

void WindowScreensTest::Restart() {
    program_.reset();
    program_ = std::make_unique<Program>();
}

void WindowScreensTest::Visit(const QString& name, const std::function<void(QWidget*)>& look) {
    Tmainw& w = program_->W();
    // Opened by a modal dialog's own event loop: looked at and closed there.
    auto modal = [&look](const char* item, Tmainw& main) {
        bool seen = false;
        OnNextModal([&](QWidget* dialog) {
            // An unsaved reading is let go before a spread is laid by hand.
            if (dialog->objectName() == QLatin1String("discardReading")) {
                OnNextModal([&](QWidget* next) {
                    seen = true;
                    look(next);
                    qobject_cast<QDialog*>(next)->reject();
                });
                dialog->findChild<QPushButton*>(QStringLiteral("yes"))->click();
                return;
            }
            seen = true;
            look(dialog);
            qobject_cast<QDialog*>(dialog)->reject();
        });
        MenuItem(main, item)->trigger();
        QVERIFY2(seen, item);
    };
    auto shown = [&look](QWidget* window) {
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        look(window);
        window->close();
    };
    // Saving, printing and exporting need a card on the table.
    if (CardsOnTable(w) == 0 && (name == "save" || name == "print preview" || name == "export")) {
        program_->Start();
        program_->Stop();
    }
    if (name == "journal") {
        shown(OpenJournal(w));
    } else if (name == "reading") {
        MenuItem(w, "ReadingWindowItem")->trigger();
        shown(w.ReadingWin());
    } else if (name == "card list") {
        MenuItem(w, "CardMeaningsItem")->trigger();
        shown(w.CardListWin());
    } else if (name == "card") {
        MenuItem(w, "CardMeaningsItem")->trigger();
        w.CardListWin()->List()->setCurrentRow(0);
        Click(w.CardListWin()->findChild<QPushButton*>(QStringLiteral("CardListOpen")));
        w.CardListWin()->close();
        shown(w.CardWin());
    } else if (name == "about") {
        modal("N11", w);
    } else if (name == "save") {
        modal("NJournalSave", w);
    } else if (name == "manual spread") {
        modal("NJournalManual", w);
    } else if (name == "print preview") {
        modal("NJournalPrint", w);
    } else if (name == "export") {
        modal("NJournalExport", w);
    } else if (name == "help viewer") {
        MenuItem(w, "N12")->trigger();
        shown(FindHelpWindow(DeckPath() + QStringLiteral("/Help/help.chm")));
    } else {
        QFAIL(qPrintable(QStringLiteral("no window %1").arg(name)));
    }
}

void WindowScreensTest::everyWindowFitsTheLaptopWithItsButtons_data() {
    QTest::addColumn<QString>("window");
    for (const char* name : kWindows) QTest::newRow(name) << QString::fromLatin1(name);
}

void WindowScreensTest::everyWindowFitsTheLaptopWithItsButtons() {
    QFETCH(QString, window);
    QString off = QStringLiteral("not opened");
    QString screen;
    QStringList notShown;
    Visit(window, [&](QWidget* shown) {
        off = OffScreen(shown);
        screen = shown->screen()->name();
        const auto needed = kAlwaysShown.find(window);
        if (needed == kAlwaysShown.end()) return;
        // As narrow as the user can make it.
        shown->resize(shown->minimumSizeHint().expandedTo(shown->minimumSize()).width(),
                      shown->height());
        QTRY_COMPARE(shown->width(),
                     shown->minimumSizeHint().expandedTo(shown->minimumSize()).width());
        notShown = NotShown(shown, needed->second);
    });
    QCOMPARE(screen, kLaptop.name);
    QVERIFY2(off.isEmpty(), qPrintable(off));
    QVERIFY2(notShown.isEmpty(), qPrintable(notShown.join(QStringLiteral(", "))));
}

void WindowScreensTest::everyWindowOpensOverTheMainWindowOnItsScreen_data() {
    everyWindowFitsTheLaptopWithItsButtons_data();
}

void WindowScreensTest::everyWindowOpensOverTheMainWindowOnItsScreen() {
    QFETCH(QString, window);
    Tmainw& w = program_->W();
    // The main window dragged onto the monitor, a little off its middle.
    QRect frame = w.frameGeometry();
    frame.moveCenter(ScreenNamed(kMonitor.name)->availableGeometry().center() + QPoint(-60, 20));
    MoveWindow(w, frame.topLeft(), kMonitor.name);
    QString screen;
    QPoint offset(1000, 1000);
    Visit(window, [&](QWidget* shown) {
        screen = shown->screen()->name();
        offset = shown->frameGeometry().center() - w.frameGeometry().center();
    });
    QCOMPARE(screen, kMonitor.name);
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off the middle by %1,%2").arg(offset.x()).arg(offset.y())));
}

void WindowScreensTest::everyWindowKeepsItsOwnPlaceForTheNextRun() {
    // Each window moved to a place of its own on the monitor and sized.
    const QRect monitor = ScreenNamed(kMonitor.name)->availableGeometry();
    std::map<QString, QRect> left;
    int step = 0;
    for (const char* name : kWindows) {
        const QRect place(monitor.topLeft() + QPoint(20 + 23 * step, 30 + 17 * step),
                          QSize(700 + 10 * step, 500 + 5 * step));
        ++step;
        Visit(QString::fromLatin1(name), [&](QWidget* shown) {
            // As large as the window can be (About has one size).
            const QRect wanted(
                place.topLeft(),
                place.size().expandedTo(shown->minimumSize()).boundedTo(shown->maximumSize()));
            shown->setGeometry(wanted);
            QTRY_COMPARE(shown->geometry(), wanted);
            left[QString::fromLatin1(name)] = wanted;
        });
    }
    QVERIFY(QFile::exists(WindowPlacesFile()));

    Restart();
    for (const char* name : kWindows) {
        QRect found;
        QString screen;
        Visit(QString::fromLatin1(name), [&](QWidget* shown) {
            found = shown->geometry();
            screen = shown->screen()->name();
        });
        QVERIFY2(screen == kMonitor.name, name);
        QVERIFY2(found == left[QString::fromLatin1(name)], name);
    }
}

void WindowScreensTest::placeOnAnUnpluggedMonitorIsNotUsed() {
    const QRect monitor = ScreenNamed(kMonitor.name)->availableGeometry();
    const QRect place(monitor.topLeft() + QPoint(40, 40), QSize(900, 560));
    Visit(QStringLiteral("journal"), [&](QWidget* shown) { shown->setGeometry(place); });
    QVERIFY(QFile::exists(WindowPlacesFile()));

    program_.reset();
    QVERIFY(SetScreens({kLaptop}));
    program_ = std::make_unique<Program>();
    QString off = QStringLiteral("not opened");
    QString screen;
    QPoint offset;
    Visit(QStringLiteral("journal"), [&](QWidget* shown) {
        screen = shown->screen()->name();
        off = OffScreen(shown);
        offset = shown->geometry().center() - program_->W().geometry().center();
    });
    // Plugged in again for the tests that follow.
    program_.reset();
    QVERIFY(SetScreens({kLaptop, kMonitor}));
    program_ = std::make_unique<Program>();
    QCOMPARE(screen, kLaptop.name);
    QVERIFY2(off.isEmpty(), qPrintable(off));
    // Over the main window, sideways at least: both are taller than the laptop.
    QVERIFY2(std::abs(offset.x()) <= 2, qPrintable(QString::number(offset.x())));
}

void WindowScreensTest::helpViewerIsToldThePlaceOfItsWindow() {
    Tmainw& w = program_->W();
    const QString document = DeckPath() + QStringLiteral("/Help/help.chm");
    const QStringList arguments = HelpViewerArguments(document, w.MText);
    QCOMPARE(arguments.last(), document);
    const qsizetype over = arguments.indexOf(QStringLiteral("--over"));
    QVERIFY(over >= 0 && over + 1 < arguments.size());
    // The main window's, though asked from a control inside it.
    QCOMPARE(PlaceFromArgument(arguments.at(over + 1)), std::optional(PlaceOf(w)));
}

void WindowScreensTest::mainWindowScrollsOnlyWhereTheScreenIsTooShort() {
    Tmainw& w = program_->W();
    QCOMPARE(w.screen()->name(), kLaptop.name);
    const QRect laptop = w.screen()->availableGeometry();
    QVERIFY2(laptop.contains(w.frameGeometry()),
             qPrintable(Describe(w.frameGeometry()) + QStringLiteral(" on ") + Describe(laptop)));
    // The table keeps its size and places; the keyboard brings each control
    // it reaches into view, wholly on the screen.
    QCOMPARE(w.Client->size(), QSize(Tmainw::kClientWidth, Tmainw::kClientHeight));
    QCOMPARE(w.BtnStop->geometry(), QRect(416, 447, 75, 136));
    for (QWidget* control : {static_cast<QWidget*>(w.BtnStart), static_cast<QWidget*>(w.MText),
                             static_cast<QWidget*>(w.BtnStop), static_cast<QWidget*>(w.BtnStart)}) {
        if (!control->isEnabled()) continue;
        control->setFocus();
        QTRY_VERIFY2(WhollyInView(control), qPrintable(control->objectName()));
        const QRect shown(control->mapToGlobal(QPoint()), control->size());
        QVERIFY2(laptop.contains(shown), qPrintable(control->objectName()));
    }

    // Where the table fits, the window is the table and its menu, as ever.
    QRect frame = w.frameGeometry();
    frame.moveCenter(ScreenNamed(kMonitor.name)->availableGeometry().center());
    MoveWindow(w, frame.topLeft(), kMonitor.name);
    QCOMPARE(w.centralWidget(), w.Client);
    QCOMPARE(w.size(), QSize(Tmainw::kClientWidth, Tmainw::kClientHeight + w.menuBar()->height()));
    QVERIFY(WhollyInView(w.BtnStart));
}

QTEST_MAIN(WindowScreensTest)
#include "window_screens_test.moc"
