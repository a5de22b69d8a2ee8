// Every window, dialog and menu the program opens, walked for the Alt
// letters of what is on view together: no letter may be taken twice, or Alt
// and that letter only moves between the two controls instead of running one.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>

#include "tests/harness/window_harness.h"
#include "tests/ui/help/chm_fixture.h"
#include "tests/ui/program_fixture.h"
#include "tests/ui/test_deck.h"
#include "ui/kit/layout_letters.h"
#include "ui/main/card_window.h"
#include "ui/reading/reading_window.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// The key of a caption's Alt letter, named by its Russian letter (upper
// case): a Latin letter on the same key would be the same Alt letter. Null
// for a caption without one.
QChar Letter(const QString& caption) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    if (mnemonic.isEmpty()) return {};
    const QChar russian = RussianLetterOnKey(mnemonic[0].key());
    return russian.isNull() ? QChar(static_cast<char16_t>(mnemonic[0].key())) : russian.toUpper();
}

// The captions of what a window shows now that can carry an Alt letter:
// buttons, check boxes, labels that lead to a control, group boxes, tabs
// and the menu bar's menus.
QStringList CaptionsOnView(QWidget* window) {
    QStringList captions;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) captions << button->text();
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            captions << label->text();
        if (auto* box = qobject_cast<QGroupBox*>(w)) captions << box->title();
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i)) captions << tabs->tabText(i);
        if (auto* bar = qobject_cast<QMenuBar*>(w))
            for (QAction* menu : bar->actions())
                if (menu->isVisible()) captions << menu->text();
    }
    return captions;
}

QStringList MenuCaptions(QMenu* menu) {
    QStringList captions;
    for (QAction* item : menu->actions())
        if (item->isVisible() && !item->isSeparator()) captions << item->text();
    return captions;
}

// "where: П in «&Печать…» and «&Период с»" for each letter taken twice.
QStringList Clashes(const QString& where, const QStringList& captions) {
    std::map<QChar, QStringList> byLetter;
    for (const QString& caption : captions)
        if (const QChar letter = Letter(caption); !letter.isNull())
            byLetter[letter] << QStringLiteral("«%1»").arg(caption);
    QStringList clashes;
    for (const auto& [letter, holders] : byLetter)
        if (holders.size() > 1)
            clashes << QStringLiteral("%1: %2 in %3")
                           .arg(where, letter, holders.join(QStringLiteral(" and ")));
    return clashes;
}

}  // namespace

class MnemonicsTest : public ProgramTest {
    Q_OBJECT

  public:
    MnemonicsTest() : ProgramTest(DataFolder::Fresh) {}

  protected:
    // A help document the program's own viewer can show, with an index.
    void Prepare() override {
        const QString guide = DeckPath() + QStringLiteral("/Help/help.chm");
        QFile::remove(guide);
        QVERIFY(QFile::copy(help_.filePath(QStringLiteral("help.chm")), guide));
    }

  private slots:
    void initTestCase();
    void noAltLetterIsTakenTwice();

  private:
    // Looks at window in each state of its tabs.
    void Look(const QString& where, QWidget* window);
    void LookAtMenus(const QString& where, QWidget* window);
    // Runs open, which brings up a modal dialog; looks at it and lets close
    // answer it (by default it is cancelled).
    void LookAtModal(const QString& where, const std::function<void()>& open,
                     const std::function<void(QWidget*)>& close = {});

    QTemporaryDir help_;
    QStringList clashes_;
};

void MnemonicsTest::initTestCase() {
    HelpSource source = TwoPageHelp(QStringLiteral("Как пользоваться"));
    source.index = ContentsFile({{QStringLiteral("Начало"), "index.html", 0}});
    QString error;
    QVERIFY2(CompileHelp(source, help_.filePath(QStringLiteral("help.chm")), error),
             qPrintable(error));
}

void MnemonicsTest::Look(const QString& where, QWidget* window) {
    if (!window || !window->isVisible()) {
        clashes_ << where + QStringLiteral(": not shown");
        return;
    }
    clashes_ << Clashes(where, CaptionsOnView(window));
    // A tab's page shows its controls only while it is the current one.
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible()) continue;
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            clashes_ << Clashes(where + QStringLiteral(" / ") + tabs->tabText(i),
                                CaptionsOnView(window));
        }
        tabs->setCurrentIndex(current);
    }
}

void MnemonicsTest::LookAtMenus(const QString& where, QWidget* window) {
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        clashes_ << Clashes(where + QStringLiteral(" / ") + menu->title(), MenuCaptions(menu));
    }
}

void MnemonicsTest::LookAtModal(const QString& where, const std::function<void()>& open,
                                const std::function<void(QWidget*)>& close) {
    bool came = false;
    OnNextModal([&](QWidget* modal) {
        came = true;
        Look(where, modal);
        if (close) {
            close(modal);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    });
    open();
    if (!came) clashes_ << where + QStringLiteral(": did not come up");
}

void MnemonicsTest::noAltLetterIsTakenTwice() {
    Tmainw& w = program_->W();
    Look(QStringLiteral("main window"), &w);
    LookAtMenus(QStringLiteral("main window"), &w);

    program_->Start();
    program_->Stop();
    const int place = LatestDraw(w).first;
    QVERIFY(place > 0);
    MenuItem(w, "ReadingWindowItem")->trigger();
    Look(QStringLiteral("reading window"), w.ReadingWin());
    MenuItem(w, "CardMeaningsItem")->trigger();
    Look(QStringLiteral("card list"), w.CardListWin());
    w.OpenCardOnPlace(place);
    Look(QStringLiteral("card window"), w.CardWin());
    LookAtModal(QStringLiteral("about"), [&] { MenuItem(w, "N11")->trigger(); });
    LookAtModal(QStringLiteral("print preview"), [&] { MenuItem(w, "NJournalPrint")->trigger(); });
    LookAtModal(QStringLiteral("export"), [&] { MenuItem(w, "NJournalExport")->trigger(); });
    LookAtModal(
        QStringLiteral("save"), [&] { MenuItem(w, "NJournalSave")->trigger(); },
        [](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("save"))->click(); });

    MenuItem(w, "NJournal")->trigger();
    JournalWindow* journal = JournalOf(w)->Window();
    Look(QStringLiteral("journal window"), journal);
    QVERIFY(journal);
    auto fromJournal = [journal](const char* button) {
        return [journal, button] {
            journal->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        };
    };
    LookAtModal(QStringLiteral("journal print preview"), fromJournal("printEntry"));
    LookAtModal(QStringLiteral("journal export"), fromJournal("exportEntry"));
    LookAtModal(QStringLiteral("backup"), fromJournal("backupExport"));
    LookAtModal(QStringLiteral("restore"), fromJournal("backupImport"));
    journal->close();

    // A second card: the table is unsaved, so a spread laid by hand and
    // quitting both ask first.
    program_->Start();
    program_->Stop();
    LookAtModal(
        QStringLiteral("discard question"), [&] { MenuItem(w, "NJournalManual")->trigger(); },
        [this](QWidget* box) {
            OnNextModal([this](QWidget* dialog) {
                Look(QStringLiteral("spread laid by hand"), dialog);
                static_cast<QDialog*>(dialog)->reject();
            });
            box->findChild<QPushButton*>(QStringLiteral("yes"))->click();
        });
    LookAtModal(
        QStringLiteral("quit question"), [&] { MenuItem(w, "N3")->trigger(); },
        [](QWidget* box) { box->findChild<QPushButton*>(QStringLiteral("cancel"))->click(); });
    QVERIFY(w.isVisible());

    MenuItem(w, "N12")->trigger();
    HelpWindow* viewer = FindHelpWindow(DeckPath() + QStringLiteral("/Help/help.chm"));
    Look(QStringLiteral("help viewer"), viewer);
    QVERIFY(viewer);
    QTest::keyClick(viewer->Page, Qt::Key_F, Qt::ControlModifier);
    Look(QStringLiteral("help viewer finding"), viewer);

    QVERIFY2(clashes_.isEmpty(), qPrintable(clashes_.join(QLatin1Char('\n'))));
}

QTEST_MAIN(MnemonicsTest)
#include "mnemonics_test.moc"
