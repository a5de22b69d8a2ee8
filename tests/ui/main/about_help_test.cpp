// The About window and the documents handed to the desktop.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "tests/harness/window_harness.h"
#include "tests/ui/program_fixture.h"
#include "tests/ui/test_deck.h"
#include "ui/kit/app_info.h"
#include "ui/kit/help_open.h"
#include "ui/main/card_window.h"
#include "ui/reading/reading_window.h"

using namespace ovlanta;
using namespace ovlanta::test;

class AboutHelpTest : public ProgramTest {
    Q_OBJECT

  protected:
    void Prepare() override {
        // The desktop's road: a CHM application is installed.
        program_->Desktop().chmViewer = true;
    }

  private slots:
    void aboutOpensOnOkAndLeavesTheSpreadAlone();
    void aboutLinksOpenTheirPages();
    void helpItemsOpenTheirDocuments_data();
    void helpItemsOpenTheirDocuments();
    void f1OpensTheHelpFileFromEveryWindow();
};

void AboutHelpTest::aboutOpensOnOkAndLeavesTheSpreadAlone() {
    Tmainw& w = program_->W();
    TwAbout& about = program_->About();
    QCOMPARE(about.objectName(), QStringLiteral("wAbout"));
    QCOMPARE(about.size(), QSize(306, 130));
    QVERIFY(about.windowFlags() & Qt::Tool);
    QVERIFY(!about.isVisible());

    // Some spread in progress, with a type other than the one activation picks.
    MenuItem(w, "N7")->trigger();
    Click(Button(w, "BtnStart"));
    Click(Button(w, "BtnStop"));
    const QString reading = w.findChild<QPlainTextEdit*>("MText")->toPlainText();
    QVERIFY(reading.startsWith(QStringLiteral("Расклад на отношения\n1.")));

    for (int showing = 1; showing <= 2; ++showing) {
        bool checked = false;
        QWidget* focus = nullptr;
        QWidget* modal = nullptr;
        Qt::WindowModality modality = Qt::NonModal;
        // Looked at once About is up with the focus on OK, or after 5 s
        // whatever it shows: a loaded machine takes a while to show it.
        QElapsedTimer since;
        since.start();
        auto* look = new QTimer(&about);
        QObject::connect(look, &QTimer::timeout, &about, [&] {
            QWidget* ok = about.findChild<QPushButton*>("BtnOK");
            if (!(about.isVisible() && QApplication::focusWidget() == ok) && since.elapsed() < 5000)
                return;
            look->stop();
            look->deleteLater();
            checked = about.isVisible();
            focus = QApplication::focusWidget();
            modal = QApplication::activeModalWidget();
            // The main window takes no input while About is up.
            modality = about.windowModality();
            // Move the focus away so the next showing must put it back.
            about.findChild<QTextEdit*>("MAbout")->setFocus();
            QTest::keyClick(about.findChild<QPushButton*>("BtnOK"), Qt::Key_Return);
        });
        look->start(10);
        MenuItem(w, "N11")->trigger();
        QVERIFY(checked);
        QCOMPARE(focus, about.findChild<QPushButton*>("BtnOK"));
        QCOMPARE(modal, static_cast<QWidget*>(&about));
        QCOMPARE(modality, Qt::ApplicationModal);
        QVERIFY(!about.isVisible());
        // The desktop hands the activation back to the main window.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Back on the main window nothing was redone by its activation.
        QCOMPARE(w.findChild<QPlainTextEdit*>("MText")->toPlainText(), reading);
        QVERIFY(MenuItem(w, "N7")->isChecked());
        QVERIFY(!MenuItem(w, "N9")->isChecked());
        QVERIFY(Button(w, "BtnStart")->isEnabled());
    }
}

void AboutHelpTest::aboutLinksOpenTheirPages() {
    TwAbout& about = program_->About();
    auto* memo = about.findChild<QTextEdit*>("MAbout");
    const QStringList lines = memo->toPlainText().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QStringLiteral("Программа разработана ")));
    QVERIFY(lines[1].startsWith(QStringLiteral("по заказу ")));
    // Centred; that both lines show in full is seen once the window is shown.
    QCOMPARE(memo->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
    QVERIFY(about.findChild<QLabel*>("LbKVOR")->text().contains(QStringLiteral("2008")));

    int widest = 0;
    int memoWidth = 0;
    QPoint developerAt, customerAt;
    bool italic = false;
    QTimer::singleShot(100, &about, [&] {
        const QFontMetrics metrics(memo->font());
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        memoWidth = memo->width();
        developerAt = about.findChild<QLabel*>("LbKVOR")->pos();
        customerAt = about.findChild<QLabel*>("Label1")->pos();
        italic = about.findChild<QLabel*>("LbKVOR")->font().italic();
        QTest::mouseClick(about.findChild<QLabel*>("LbKVOR"), Qt::LeftButton);
        QTest::mouseClick(about.findChild<QLabel*>("Label1"), Qt::LeftButton);
        QVERIFY(about.isVisible());
        QTest::mouseClick(about.findChild<QPushButton*>("BtnOK"), Qt::LeftButton);
    });
    MenuItem(program_->W(), "N11")->trigger();
    QVERIFY(!about.isVisible());
    // Shown, both lines fit in full and the links keep their designed places.
    QVERIFY2(widest > 0 && widest <= memoWidth, qPrintable(QString::number(widest)));
    QCOMPARE(developerAt, QPoint(92, 48));
    QCOMPARE(customerAt, QPoint(128, 72));
    QVERIFY(italic);
    const std::vector<QUrl>& asked = program_->Desktop().urls;
    QCOMPARE(asked.size(), std::size_t{2});
    QCOMPARE(asked[0], QUrl(kDeveloperUrl));
    QCOMPARE(asked[1], QUrl(kCustomerUrl));
}

void AboutHelpTest::helpItemsOpenTheirDocuments_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("file");
    QTest::newRow("guide") << "N12"
                           << "Help/help.chm";
    QTest::newRow("book") << "N14"
                          << "Help/azbuka_taro.chm";
    // Not in the deck: still asked for, and nothing is reported.
    QTest::newRow("spreads") << "N15"
                             << "Help/rasklad.chm";
}

void AboutHelpTest::helpItemsOpenTheirDocuments() {
    QFETCH(QString, item);
    QFETCH(QString, file);
    MenuItem(program_->W(), qPrintable(item))->trigger();
    const std::vector<QString>& asked = program_->Desktop().helpDocuments;
    QCOMPARE(asked.size(), std::size_t{1});
    QCOMPARE(asked[0], DeckPath() + QLatin1Char('/') + file);
    QVERIFY(program_->Desktop().urls.empty());
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY2(top == &program_->W() || !top->isVisible(), qPrintable(top->objectName()));
}

void AboutHelpTest::f1OpensTheHelpFileFromEveryWindow() {
    Tmainw& w = program_->W();
    program_->Start();
    program_->Stop();
    const int place = LatestDraw(w).first;
    QVERIFY(place > 0);
    MenuItem(w, "ReadingWindowItem")->trigger();
    MenuItem(w, "CardMeaningsItem")->trigger();
    w.OpenCardOnPlace(place);
    MenuItem(w, "NJournal")->trigger();
    const std::vector<QString>& asked = program_->Desktop().helpDocuments;
    const QString helpFile = DeckPath() + QStringLiteral("/Help/hlp.chm");
    // Wherever the keyboard is: a button, a text, a list.
    for (QWidget* window :
         {static_cast<QWidget*>(&w), static_cast<QWidget*>(w.ReadingWin()),
          static_cast<QWidget*>(w.CardListWin()), static_cast<QWidget*>(w.CardWin()),
          static_cast<QWidget*>(JournalOf(w)->Window())}) {
        QVERIFY(window);
        QVERIFY(GiveKeyboard(window));
        const std::size_t before = asked.size();
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_F1);
        QVERIFY2(asked.size() == before + 1, qPrintable(window->objectName()));
        QCOMPARE(asked.back(), helpFile);
    }
    // A dialog over them.
    std::size_t fromAbout = 0;
    OnNextModal([&](QWidget*) {
        const std::size_t before = asked.size();
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_F1);
        fromAbout = asked.size() - before;
        program_->About().BtnOK->click();
    });
    MenuItem(w, "N11")->trigger();
    QCOMPARE(fromAbout, std::size_t{1});

    // An open menu, an item highlighted or not: F1 neither chooses the item
    // nor closes the menu.
    QVERIFY(GiveKeyboard(&w));
    auto* menu = w.findChild<QMenu*>("N4");
    menu->popup(w.mapToGlobal(QPoint(20, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    for (QAction* highlighted : {static_cast<QAction*>(nullptr), MenuItem(w, "N6")}) {
        if (highlighted) menu->setActiveAction(highlighted);
        const std::size_t before = asked.size();
        QTest::keyClick(menu, Qt::Key_F1);
        QCOMPARE(asked.size(), before + 1);
        QCOMPARE(asked.back(), helpFile);
    }
    QVERIFY(!MenuItem(w, "N6")->isChecked());
    QVERIFY(menu->isVisible());
    menu->close();
}

QTEST_MAIN(AboutHelpTest)
#include "about_help_test.moc"
