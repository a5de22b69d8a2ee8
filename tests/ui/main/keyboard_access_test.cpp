// The reading without a mouse and without sight: the focus follows the
// reading and is always marked, the memo can be read with the caret, a draw
// reaches assistive technology, and the About links work from the keyboard.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <vector>

#include "deckformat/card_files.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/access_events.h"
#include "tests/ui/program_fixture.h"
#include "tests/ui/test_deck.h"
#include "ui/kit/app_info.h"
#include "ui/kit/focus_mark.h"
#include "ui/main/card_window.h"
#include "ui/reading/reading_window.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// A key pressed and released where the keyboard focus is.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
}

// A Russian letter typed where the keyboard focus is, as a Russian layout
// sends it: its upper case as the key, the letter itself as the text.
void PressRussian(QChar letter, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::sendKeyEvent(QTest::Click, static_cast<QWidget*>(nullptr),
                        static_cast<Qt::Key>(letter.toUpper().unicode()), QString(letter),
                        modifiers);
}

// Closes every open menu.
void CloseMenus() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

QString FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(none)");
}

// What the frame around control looks like: the pixels just outside its left edge.
QImage LeftOf(QWidget* control) {
    const QRect r = control->geometry();
    return control->parentWidget()
        ->grab(QRect(r.left() - 2, r.top() + r.height() / 2, 2, 1))
        .toImage();
}

}  // namespace

class KeyboardAccessTest : public ProgramTest {
    Q_OBJECT

  private slots:
    void wholeReadingIsSpacePressedFortyFourTimes();
    void focusIsMarkedOnEveryControl();
    void memoIsReadWithTheCaretButNotWritten();
    void drawNamesTheCardForAssistiveTechnology();
    void drawIsAnnouncedWhenAssistiveTechnologyListens();
    void aboutLinksWorkFromTheKeyboard();
    void altLettersWorkInALatinLayout();
    void escapeClosesTheWindowsOpenedFromTheTable();
    void newReadingFromACardWindowReturnsToTheTable();
};

void KeyboardAccessTest::wholeReadingIsSpacePressedFortyFourTimes() {
    Tmainw& w = program_->W();
    QCOMPARE(FocusName(), QStringLiteral("BtnStart"));
    for (int draw = 1; draw <= 22; ++draw) {
        Press(Qt::Key_Space);
        QVERIFY2(w.SpreadCommands().Shuffling(), qPrintable(QString::number(draw)));
        QCOMPARE(FocusName(), QStringLiteral("BtnStop"));
        Press(Qt::Key_Space);
        QVERIFY(!w.SpreadCommands().Shuffling());
        QCOMPARE(CardsOnTable(w), draw);
        QCOMPARE(FocusName(),
                 draw < 22 ? QStringLiteral("BtnStart") : QStringLiteral("LbSpreadDone"));
    }
    // The full reading is there to read, newest entry first.
    auto* memo = w.findChild<QPlainTextEdit*>("MText");
    QVERIFY(memo->toPlainText().startsWith(QStringLiteral("Расклад самостоятельный\n22.")));
    QCOMPARE(memo->toPlainText().count(QStringLiteral("Расклад самостоятельный")), 22);
    // A further Space draws nothing; Shift+Tab goes back by the large card
    // to the memo.
    Press(Qt::Key_Space);
    QVERIFY(!w.SpreadCommands().Shuffling());
    Press(Qt::Key_Backtab);
    QCOMPARE(FocusName(), QStringLiteral("Image23"));
    Press(Qt::Key_Backtab);
    QCOMPARE(FocusName(), QStringLiteral("MText"));
}

void KeyboardAccessTest::focusIsMarkedOnEveryControl() {
    Tmainw& w = program_->W();
    auto* mark = w.findChild<FocusMark*>("FocusMark");
    QVERIFY(mark);
    auto* memo = w.findChild<QPlainTextEdit*>("MText");
    QPushButton* start = Button(w, "BtnStart");
    QPushButton* stop = Button(w, "BtnStop");
    // At start-up, before any key: the mark is on Start and drawn.
    QCOMPARE(mark->Marked(), static_cast<QWidget*>(start));
    const QImage startMarked = LeftOf(start);
    const QImage memoUnmarked = LeftOf(memo);
    const QColor frame = start->parentWidget()->palette().color(QPalette::WindowText);
    QCOMPARE(startMarked.pixelColor(1, 0), frame);
    QVERIFY(memoUnmarked.pixelColor(1, 0) != frame);

    Press(Qt::Key_Tab);  // Stop is disabled: the memo is next
    QCOMPARE(FocusName(), QStringLiteral("MText"));
    QCOMPARE(mark->Marked(), static_cast<QWidget*>(memo));
    QCOMPARE(LeftOf(memo).pixelColor(1, 0), frame);
    QVERIFY(LeftOf(start).pixelColor(1, 0) != frame);

    Press(Qt::Key_Backtab);
    Press(Qt::Key_Space);
    QCOMPARE(mark->Marked(), static_cast<QWidget*>(stop));
    QCOMPARE(LeftOf(stop).pixelColor(1, 0), frame);
}

void KeyboardAccessTest::memoIsReadWithTheCaretButNotWritten() {
    Tmainw& w = program_->W();
    for (int draw = 0; draw < 2; ++draw) {
        Press(Qt::Key_Space);
        Press(Qt::Key_Space);
    }
    auto* memo = w.findChild<QPlainTextEdit*>("MText");
    const QString reading = memo->toPlainText();
    memo->setFocus();
    QCOMPARE(memo->textCursor().position(), 0);
    Press(Qt::Key_Down);
    const int secondLine = memo->textCursor().position();
    QVERIFY2(secondLine > 0, "Down does not move the caret");
    QCOMPARE(memo->textCursor().block().blockNumber(), 1);
    Press(Qt::Key_End);
    QVERIFY(memo->textCursor().position() > secondLine);
    Press(Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(memo->textCursor().selectedText(), reading.section('\n', 1, 1));
    Press(Qt::Key_X);
    Press(Qt::Key_Delete);
    QCOMPARE(memo->toPlainText(), reading);
    // Tab leaves the memo instead of going into the text.
    Press(Qt::Key_Tab);
    QVERIFY(FocusName() != QStringLiteral("MText"));
}

void KeyboardAccessTest::drawNamesTheCardForAssistiveTechnology() {
    Tmainw& w = program_->W();
    Press(Qt::Key_Space);
    Press(Qt::Key_Space);
    const auto [place, card] = LatestDraw(w);
    QVERIFY(place > 0 && card >= 1 && card <= 22);
    // What the tree tells a screen reader, through Qt's own interfaces: the
    // card by its name, as the arcana book gives it.
    auto name = [](QObject* object) {
        return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
    };
    const QString cardName = QString::fromUtf8(CardName(card).data());
    QVERIFY(!cardName.isEmpty());
    QCOMPARE(name(w.findChild<QLabel*>("Image23")), QStringLiteral("Толкуемая карта: ") + cardName);
    QCOMPARE(name(w.findChild<QLabel*>(QStringLiteral("Image%1").arg(place))),
             QStringLiteral("Место %1: %2").arg(place).arg(cardName));
    for (int n = 1; n <= 22; ++n) {
        if (n == place) continue;
        QCOMPARE(name(w.findChild<QLabel*>(QStringLiteral("Image%1").arg(n))),
                 QStringLiteral("Место %1: рубашка").arg(n));
    }
    QAccessibleInterface* memo = QAccessible::queryAccessibleInterface(w.MText);
    QVERIFY(memo->state().readOnly);
    QVERIFY(memo->state().focusable);
    QVERIFY(memo->textInterface());
    QVERIFY(memo->textInterface()->text(0, 30).startsWith(QStringLiteral("Расклад")));
}

void KeyboardAccessTest::drawIsAnnouncedWhenAssistiveTechnologyListens() {
    Tmainw& w = program_->W();
    EventCapture capture;
    QVERIFY2(capture.Listening(), "the platform has no accessibility at all");
    QPushButton* start = Button(w, "BtnStart");
    const QString startOwnWords = start->accessibleDescription();
    Press(Qt::Key_Space);
    for (int draw = 1; draw <= 22; ++draw) {
        capture.events.clear();
        Press(Qt::Key_Space);
        const std::vector<SeenEvent> events = capture.events;
        const auto [place, card] = LatestDraw(w);
        QVERIFY(place > 0);
        const QString cardName = QString::fromUtf8(CardName(card).data());
        const QString entry =
            QStringLiteral("Расклад самостоятельный\n%1.Карта %2,").arg(draw).arg(card);
        int inserted = 0;
        bool largeRenamed = false;
        for (const SeenEvent& e : events) {
            if (e.object == w.MText &&
                (e.type == QAccessible::TextInserted || e.type == QAccessible::TextUpdated)) {
                ++inserted;
                // Qt hands over the text's paragraph breaks as U+2029.
                QString text = e.text;
                text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
                QVERIFY2(text.startsWith(entry), qPrintable(text.left(60)));
            }
            if (e.object == w.Image[23] && e.type == QAccessible::NameChanged &&
                e.text == QStringLiteral("Толкуемая карта: ") + cardName)
                largeRenamed = true;
        }
        QVERIFY2(inserted == 1, qPrintable(QStringLiteral("%1 text events on the memo:\n%2")
                                               .arg(inserted)
                                               .arg(Describe(events))));
        QVERIFY2(largeRenamed, "the large picture's new name was not announced");

        // The news is on the control the focus lands on, before the focus
        // lands there: a screen reader speaks it once, with that control.
        const QString news = QStringLiteral("%1, место %2").arg(cardName).arg(place);
        // On the full spread, the line that says so takes the focus and
        // carries the card in its name, ahead of its own words.
        QWidget* focus = QApplication::focusWidget();
        auto* done = w.findChild<QLabel*>("LbSpreadDone");
        QCOMPARE(focus, draw < 22 ? static_cast<QWidget*>(start) : static_cast<QWidget*>(done));
        const auto changed = draw < 22 ? QAccessible::DescriptionChanged : QAccessible::NameChanged;
        const QString spoken = draw < 22 ? focus->accessibleDescription() : focus->accessibleName();
        if (draw < 22) {
            QCOMPARE(spoken, news);
        } else {
            QVERIFY2(spoken.startsWith(news + QStringLiteral(". Расклад завершён")),
                     qPrintable(spoken));
            QVERIFY2(spoken.contains(QStringLiteral("«Заново»")), qPrintable(spoken));
        }
        std::size_t said = events.size();
        std::size_t focused = events.size();
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i].object != focus) continue;
            if (events[i].type == changed && said == events.size()) said = i;
            if (events[i].type == QAccessible::Focus) focused = i;
        }
        QVERIFY2(said < focused, qPrintable(Describe(events)));
        if (draw == 22) break;
        // The next Start: once the focus has moved on to Stop, Start has its
        // own words back.
        Press(Qt::Key_Space);
        QTRY_COMPARE(start->accessibleDescription(), startOwnWords);
    }
    // The full spread is said on the window too, for those who see it.
    auto* done = w.findChild<QLabel*>("LbSpreadDone");
    QVERIFY(done && done->isVisible());
    QVERIFY(done->text().startsWith(QStringLiteral("Расклад завершён")));
    MenuItem(w, "N2")->trigger();
    QVERIFY(!done->isVisible());
    QVERIFY(done->accessibleName().startsWith(QStringLiteral("Расклад завершён")));
}

void KeyboardAccessTest::aboutLinksWorkFromTheKeyboard() {
    TwAbout& about = program_->About();
    auto* developer = about.findChild<QLabel*>("LbKVOR");
    QString path;
    bool stillOpen = false;
    QImage developerLook;
    QTimer::singleShot(100, &about, [&] {
        path += FocusName();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            Press(Qt::Key_Tab);
            path += ">" + FocusName();
            Press(key);
        }
        stillOpen = about.isVisible();
        developerLook = developer->grab().toImage();
        Press(Qt::Key_Tab);
        path += ">" + FocusName();
        Press(Qt::Key_Return);
    });
    MenuItem(program_->W(), "N11")->trigger();
    QCOMPARE(path, QStringLiteral("BtnOK>LbKVOR>Label1>MAbout"));
    QVERIFY2(stillOpen, "a key on a link closed the window");
    const std::vector<QUrl>& asked = program_->Desktop().urls;
    QCOMPARE(asked.size(), std::size_t{2});
    QCOMPARE(asked[0], QUrl(kDeveloperUrl));
    QCOMPARE(asked[1], QUrl(kCustomerUrl));
    QVERIFY(!about.isVisible());
    // The caption is drawn in navy: its darkest pixel is a clear blue.
    QColor darkest(Qt::white);
    for (int y = 0; y < developerLook.height(); ++y)
        for (int x = 0; x < developerLook.width(); ++x)
            if (developerLook.pixelColor(x, y).value() < darkest.value())
                darkest = developerLook.pixelColor(x, y);
    QVERIFY2(darkest.blue() > darkest.red() + 60 && darkest.red() < 60, qPrintable(darkest.name()));
}

void KeyboardAccessTest::altLettersWorkInALatinLayout() {
    Tmainw& w = program_->W();
    // The menu bar: the key that types a menu's letter in the Russian layout
    // opens it in the US layout too (ЙЦУКЕН over QWERTY: р is H, т is N, с is C).
    struct MenuKey {
        QChar russian;
        Qt::Key latin;
        int menu;
    };
    for (const MenuKey& key :
         {MenuKey{u'р', Qt::Key_H, 1}, MenuKey{u'т', Qt::Key_N, 4}, MenuKey{u'с', Qt::Key_C, 10}}) {
        for (bool russian : {true, false}) {
            const QString what = QStringLiteral("%1 %2").arg(key.russian).arg(russian);
            Button(w, "BtnStart")->setFocus();
            if (russian)
                PressRussian(key.russian, Qt::AltModifier);
            else
                Press(key.latin, Qt::AltModifier);
            QTRY_VERIFY2(QApplication::activePopupWidget() == w.MenuOf.at(key.menu),
                         qPrintable(what));
            CloseMenus();
        }
    }
    // In an open menu the key alone picks the item of its Russian letter:
    // л is K («На &личность»), п is G («&Посмотреть колоду»).
    Press(Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(w.MenuOf[4]));
    Press(Qt::Key_K);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(w.N[6]->isChecked());
    Press(Qt::Key_H, Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(w.MenuOf[1]));
    Press(Qt::Key_G);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(CardsOnTable(w), 22);

    // A window's label: Alt and the key of «&Найти:» (н is Y) goes to the
    // search field, also from a list that would take the letter as a search.
    MenuItem(w, "NJournal")->trigger();
    QWidget* journal = JournalOf(w)->Window();
    QVERIFY(journal);
    QVERIFY(GiveKeyboard(journal));
    auto* cards = journal->findChild<QComboBox*>("cardFilter");
    cards->setFocus();
    Press(Qt::Key_Y, Qt::AltModifier);
    QCOMPARE(FocusName(), QStringLiteral("search"));
    QCOMPARE(cards->currentIndex(), 0);
}

void KeyboardAccessTest::escapeClosesTheWindowsOpenedFromTheTable() {
    Tmainw& w = program_->W();
    Press(Qt::Key_Space);
    Press(Qt::Key_Space);
    const int place = LatestDraw(w).first;
    QVERIFY(place > 0);
    struct Opened {
        const char* name;
        std::function<QWidget*()> open;
    };
    const Opened windows[] = {
        {"reading window",
         [&] {
             MenuItem(w, "ReadingWindowItem")->trigger();
             return static_cast<QWidget*>(w.ReadingWin());
         }},
        {"card window",
         [&] {
             w.OpenCardOnPlace(place);
             return static_cast<QWidget*>(w.CardWin());
         }},
        {"card list",
         [&] {
             MenuItem(w, "CardMeaningsItem")->trigger();
             return static_cast<QWidget*>(w.CardListWin());
         }},
        {"journal window",
         [&] {
             MenuItem(w, "NJournal")->trigger();
             return static_cast<QWidget*>(JournalOf(w)->Window());
         }},
    };
    for (const Opened& opened : windows) {
        QWidget* window = opened.open();
        QVERIFY2(window, opened.name);
        QVERIFY2(GiveKeyboard(window), opened.name);
        Press(Qt::Key_Escape);
        QTRY_VERIFY2(!window->isVisible(), opened.name);
        QVERIFY(w.isVisible());
    }
}

void KeyboardAccessTest::newReadingFromACardWindowReturnsToTheTable() {
    Tmainw& w = program_->W();
    Press(Qt::Key_Space);
    Press(Qt::Key_Space);
    const int place = LatestDraw(w).first;
    QVERIFY(place > 0);
    w.Image.at(static_cast<std::size_t>(place))->setFocus();
    Press(Qt::Key_Return);
    CardWindow* window = w.CardWin();
    QVERIFY(window);
    QVERIFY(GiveKeyboard(window));
    QCOMPARE(FocusName(), QStringLiteral("CardTexts"));
    Press(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(CardsOnTable(w), 0);
    // The next step of a new reading is Start, on the table.
    QTRY_COMPARE(QGuiApplication::focusWindow(), w.windowHandle());
    QCOMPARE(FocusName(), QStringLiteral("BtnStart"));
    QCOMPARE(w.findChild<FocusMark*>("FocusMark")->Marked(), w.BtnStart);
}

QTEST_MAIN(KeyboardAccessTest)
#include "keyboard_access_test.moc"
