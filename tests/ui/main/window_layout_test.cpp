// The main window as it comes up: its controls, menu, look and the state of
// the spread right after start.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTest>

#include "tests/harness/window_harness.h"
#include "tests/ui/program_fixture.h"
#include "tests/ui/test_deck.h"
#include "ui/kit/animate.h"
#include "ui/kit/app_info.h"
#include "ui/main/Main.h"

using namespace ovlanta;
using namespace ovlanta::test;

class WindowLayoutTest : public ProgramTest {
    Q_OBJECT

  private slots:
    void controlsSitAtTheirPlaces_data();
    void controlsSitAtTheirPlaces();
    void windowIsFixedCentredAndTitled();
    void menuHasItsItemsInOrder();
    void stateRightAfterStart();
    void memoAndGroupBoxesLook();
    void keyboardStartsOnStart();
    void everyControlIsNamedForAssistiveTools();
    void desktopKnowsTheProgram();
};

// Each row gives a control's objectName, its parent widget's objectName and its exact geometry in
// the parent's coordinates.
void WindowLayoutTest::controlsSitAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("GBPic") << "GBPic"
                           << "Client" << QRect(16, 8, 505, 593);
    QTest::newRow("GroupBox1") << "GroupBox1"
                               << "Client" << QRect(528, 8, 329, 593);
    // Places 1 to 18 fill three rows of six. For example, n = 8 gives lefts[1] = 96 and tops[1] =
    // 160.
    const int lefts[] = {16, 96, 176, 256, 336, 416};
    const int tops[] = {16, 160, 304};
    for (int n = 1; n <= 18; ++n) {
        const QString name = QStringLiteral("Image%1").arg(n);
        QTest::newRow(qPrintable(name))
            << name << "GBPic" << QRect(lefts[(n - 1) % 6], tops[(n - 1) / 6], 75, 136);
    }
    // Places 19 to 22 sit on the bottom row at 448 and use lefts[1] to lefts[4] (n - 18 runs from
    // 1 to 4). Columns 16 and 416 are left for BtnStart and BtnStop.
    for (int n = 19; n <= 22; ++n) {
        const QString name = QStringLiteral("Image%1").arg(n);
        QTest::newRow(qPrintable(name)) << name << "GBPic" << QRect(lefts[n - 18], 448, 75, 136);
    }
    QTest::newRow("BtnStart") << "BtnStart"
                              << "GBPic" << QRect(16, 448, 75, 136);
    QTest::newRow("BtnStop") << "BtnStop"
                             << "GBPic" << QRect(416, 447, 75, 136);
    QTest::newRow("MText") << "MText"
                           << "GroupBox1" << QRect(8, 16, 313, 169);
    QTest::newRow("Image23") << "Image23"
                             << "GroupBox1" << QRect(88, 200, 150, 272);
    // The test clip is 20 x 30: the candle takes its size at its top-left corner.
    QTest::newRow("Animate1") << "Animate1"
                              << "GroupBox1" << QRect(140, 507, 20, 30);
}

void WindowLayoutTest::controlsSitAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    // The control is searched for anywhere below the window, so the parent check that follows is
    // what pins down where it sits.
    auto* control = program_->W().findChild<QWidget*>(name);
    // This check comes first, so a control that was not found fails with its name before it is
    // used.
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    QVERIFY(control->isVisible());
}

void WindowLayoutTest::windowIsFixedCentredAndTitled() {
    Tmainw& w = program_->W();
    QCOMPARE(w.objectName(), QStringLiteral("mainw"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Ovlanta \u2013 (22) 00.1"));
    // The client area is 862 by 612. The window's height adds the menu bar's height and nothing
    // else.
    QCOMPARE(w.centralWidget()->size(), QSize(862, 612));
    // The client area begins right below the menu bar.
    QCOMPARE(w.centralWidget()->y(), w.menuBar()->height());
    QCOMPARE(w.size(), QSize(862, 612 + w.menuBar()->height()));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    const Qt::WindowFlags flags = w.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    const QRect desktop = w.screen()->availableGeometry();
    // Compares the frame's centre with the centre of the screen's available area, allowing up to 3
    // pixels on each axis.
    const QPoint offset = w.frameGeometry().center() - desktop.center();
    // Frame rounding may shift it by a pixel or two.
    QVERIFY2(std::abs(offset.x()) <= 3 && std::abs(offset.y()) <= 3,
             qPrintable(QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
}

void WindowLayoutTest::menuHasItsItemsInOrder() {
    Tmainw& w = program_->W();
    struct Item {
        const char* name;
        const char* text;
        bool checkable;
    };
    // The classic captions with an Alt letter each, and the items added to
    // them: the reading window before "Выход", the card meanings last.
    const std::vector<std::pair<QString, std::vector<Item>>> menus{
        {QStringLiteral("N1"),
         {{"N2", "&Заново", false},
          {"N16", "&Посмотреть колоду", false},
          {"", "", false},
          {"NJournalSave", "&Сохранить в дневник…", false},
          {"NJournal", "&Дневник…", false},
          {"NJournalManual", "Записать свой &расклад…", false},
          {"NJournalPrint", "Пе&чать…", false},
          {"NJournalExport", "&Экспорт…", false},
          {"", "", false},
          {"ReadingWindowItem", "Толкование в &окне…", false},
          {"N3", "&Выход", false},
          {"NDayCard", "&Карта дня", false}}},
        {QStringLiteral("N4"),
         {{"N5", "На &ситуацию", true},
          {"N6", "На &личность", true},
          {"N7", "На &отношения", true},
          {"N8", "На &Да или Нет", true},
          {"N9", "Са&мостоятельный", true}}},
        {QStringLiteral("N10"),
         {{"N11", "&О программе", false},
          {"N12", "&Как пользоваться", false},
          {"", "&Дополнительно", false},
          {"CardMeaningsItem", "&Значения карт", false}}},
        {QStringLiteral("N13"),
         {{"N14", "&Книга Азбука Таро", false}, {"N15", "&Универсальные расклады", false}}},
    };
    // Each top menu is found by objectName. It must have exactly as many actions as its list, in
    // the listed order.
    for (const auto& [menuName, items] : menus) {
        auto* menu = w.findChild<QMenu*>(menuName);
        QVERIFY2(menu, qPrintable(menuName));
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), static_cast<qsizetype>(items.size()));
        for (std::size_t i = 0; i < items.size(); ++i) {
            QAction* action = actions[static_cast<qsizetype>(i)];
            // An item without a name and without a caption is a separator.
            const bool separator = !*items[i].name && !*items[i].text;
            QCOMPARE(action->isSeparator(), separator);
            if (separator) continue;
            // A row with a caption but an empty name, the "&Дополнительно" entry, has only its
            // caption and checkability compared.
            if (*items[i].name) QCOMPARE(action->objectName(), QString::fromLatin1(items[i].name));
            QCOMPARE(action->text(), QString::fromUtf8(items[i].text));
            QCOMPARE(action->isCheckable(), items[i].checkable);
        }
    }
    // That unnamed third action of N10 must open the N13 menu. N13 is therefore reached through
    // N10 and does not stand on the menu bar, which holds three entries for the four menus.
    QCOMPARE(w.findChild<QMenu*>("N10")->actions().at(2)->menu(), w.findChild<QMenu*>("N13"));
    const QList<QAction*> bar = w.menuBar()->actions();
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar[0]->text(), QStringLiteral("&Расклад"));
    QCOMPARE(bar[1]->text(), QStringLiteral("&Тип расклада"));
    QCOMPARE(bar[2]->text(), QStringLiteral("&Справка"));
    // Within each menu, and among the three, no two share an Alt letter.
    std::vector<QList<QAction*>> levels{bar};
    for (const auto& entry : menus) levels.push_back(w.findChild<QMenu*>(entry.first)->actions());
    for (const QList<QAction*>& level : levels) {
        QSet<QChar> letters;
        for (QAction* action : level) {
            if (action->isSeparator()) continue;
            const QString text = action->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            // Every caption other than a separator must hold a '&' with a character after it.
            QVERIFY2(amp >= 0 && amp + 1 < text.size(), qPrintable(text));
            QVERIFY2(!letters.contains(text.at(amp + 1).toLower()), qPrintable(text));
            letters.insert(text.at(amp + 1).toLower());
        }
    }
}

void WindowLayoutTest::stateRightAfterStart() {
    Tmainw& w = program_->W();
    // At start-up only N9 of the five type items is checked.
    for (int code = 5; code <= 9; ++code)
        QCOMPARE(MenuItem(w, qPrintable(QStringLiteral("N%1").arg(code)))->isChecked(), code == 9);
    QVERIFY(Button(w, "BtnStart")->isEnabled());
    QVERIFY(!Button(w, "BtnStop")->isEnabled());
    QCOMPARE(w.findChild<QPlainTextEdit*>("MText")->toPlainText(), QString());
    for (int n = 1; n <= 22; ++n) {
        auto* place = w.findChild<QLabel*>(QStringLiteral("Image%1").arg(n));
        QCOMPARE(Classify(place), int{kDeckSmallBack});
        QCOMPARE(place->size(), QSize(75, 136));
    }
    QCOMPARE(Classify(w.findChild<QLabel*>("Image23")), int{kDeckLargeBack});
    auto* candle = w.findChild<Animate*>("Animate1");
    // The candle animation must report four frames.
    QCOMPARE(candle->FrameCount(), 4);
}

// The memo must be read-only and frameless, wrap at the widget's width, always show its vertical
// scroll bar, and draw white text on a 0x0066CC base.
void WindowLayoutTest::memoAndGroupBoxesLook() {
    Tmainw& w = program_->W();
    auto* memo = w.findChild<QPlainTextEdit*>("MText");
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->frameShape(), QFrame::NoFrame);
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->palette().color(QPalette::Base), QColor(0x00, 0x66, 0xCC));
    QCOMPARE(memo->palette().color(QPalette::Text), QColor(Qt::white));
    QCOMPARE(w.findChild<QGroupBox*>("GBPic")->title(),
             QStringLiteral("Таро старший Аркан (22 карты)"));
    QCOMPARE(w.findChild<QGroupBox*>("GroupBox1")->title(), QStringLiteral("Толкование"));
    QCOMPARE(Button(w, "BtnStart")->text(), QStringLiteral("Начать"));
    QCOMPARE(Button(w, "BtnStop")->text(), QStringLiteral("Остановить"));
    QCOMPARE(w.font().pointSize(), 8);
}

void WindowLayoutTest::keyboardStartsOnStart() {
    Tmainw& w = program_->W();
    // Keyboard focus starts on BtnStart, and Tab moves from it to BtnStop.
    QCOMPARE(QApplication::focusWidget(), Button(w, "BtnStart"));
    QCOMPARE(Button(w, "BtnStart")->nextInFocusChain(), Button(w, "BtnStop"));
}

// Each listed control needs both a non-empty accessible name and a non-empty description. Before
// any draw, each place is named as a back, "Место n: рубашка".
void WindowLayoutTest::everyControlIsNamedForAssistiveTools() {
    Tmainw& w = program_->W();
    for (const char* name :
         {"GBPic", "GroupBox1", "BtnStart", "BtnStop", "MText", "Animate1", "Image23"}) {
        auto* control = w.findChild<QWidget*>(name);
        QVERIFY2(!control->accessibleName().isEmpty(), name);
        QVERIFY2(!control->accessibleDescription().isEmpty(), name);
    }
    for (int n = 1; n <= 22; ++n) {
        auto* place = w.findChild<QLabel*>(QStringLiteral("Image%1").arg(n));
        QCOMPARE(place->accessibleName(), QStringLiteral("Место %1: рубашка").arg(n));
    }
    QCOMPARE(Button(w, "BtnStart")->accessibleName(), QStringLiteral("Начать"));
}

void WindowLayoutTest::desktopKnowsTheProgram() {
    // The X11 class and the Wayland app id come from these: ovlanta.desktop.
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("ovlanta"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("ovlanta"));
    // Both the main window and the About window must carry the icon and the same title.
    for (QWidget* window :
         {static_cast<QWidget*>(&program_->W()), static_cast<QWidget*>(&program_->About())}) {
        const QIcon icon = window->windowIcon();
        QVERIFY2(!icon.isNull(), qPrintable(window->objectName()));
        const QList<QSize> sizes = icon.availableSizes();
        // The icon must offer both the 64 and the 128 pixel sizes.
        QVERIFY(sizes.contains(QSize(64, 64)) && sizes.contains(QSize(128, 128)));
        // The program's own picture, not a blank.
        const QImage picture = icon.pixmap(64, 64).toImage();
        // The centre pixel of the 64 pixel image must not be fully transparent.
        QVERIFY(picture.pixelColor(32, 32).alpha() > 0);
        QCOMPARE(window->windowTitle(), QStringLiteral("Ovlanta \u2013 (22) 00.1"));
    }
}

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
