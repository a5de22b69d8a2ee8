// The guide (Help/help.chm of the sample deck, as the build compiles it)
// against the real windows: every menu item is on its «Команды меню» page,
// every button of the program's windows is somewhere in it, and every key
// the windows take is on its «Сочетания клавиш» page. A menu item, button or
// key added without help, or a page the build leaves out, fails here.
#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <memory>
#include <set>
#include <string>

#include "media/chm_contents.h"
#include "media/chm_file.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/program_fixture.h"
#include "ui/help/help_page.h"
#include "ui/main/card_window.h"
#include "ui/reading/reading_window.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

const QString kGuide = QStringLiteral(OVLANTA_DECK_DIR "/Help/help.chm");

// A page of the guide as a reader sees it: tags gone, entities decoded,
// blanks collapsed. Empty when the document lacks the page.
QString PageText(ChmFile& guide, const std::string& page) {
    std::string bytes;
    if (!guide.Read(page, bytes)) return {};
    return HelpPageText(QString::fromStdString(HelpTextToUtf8(bytes)));
}

// A caption as the user reads it: no Alt letter mark, no key after a tab.
QString Caption(const QString& text) {
    QString caption = text.section(QLatin1Char('\t'), 0, 0);
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption.simplified();
}

// Whether text holds phrase whole: not inside a longer word or key, so
// that "F1" is not found in "F10" nor "Ctrl+S" in "Ctrl+Shift".
bool Holds(const QString& text, const QString& phrase) {
    for (qsizetype at = text.indexOf(phrase); at >= 0; at = text.indexOf(phrase, at + 1)) {
        const qsizetype end = at + phrase.size();
        const bool startsWord =
            at == 0 || !(text[at - 1].isLetterOrNumber() || text[at - 1] == u'+');
        const bool endsWord = end == text.size() || !text[end].isLetterOrNumber();
        if (startsWord && endsWord) return true;
    }
    return false;
}

// What of wanted the text lacks, one a line, for the failure message.
QString Missing(const QString& text, const std::set<QString>& wanted) {
    QStringList missing;
    for (const QString& phrase : wanted)
        if (!Holds(text, phrase)) missing << phrase;
    return missing.join(QLatin1Char('\n'));
}

void CollectMenu(const QList<QAction*>& actions, std::set<QString>& captions) {
    for (QAction* action : actions) {
        if (action->isSeparator()) continue;
        if (const QString caption = Caption(action->text()); !caption.isEmpty())
            captions.insert(caption);
        if (action->menu()) CollectMenu(action->menu()->actions(), captions);
    }
}

}  // namespace

class HelpCoverageTest : public ProgramTest {
    Q_OBJECT

  public:
    HelpCoverageTest() : ProgramTest(DataFolder::Fresh) {}

  protected:
    // Every window the main window opens, so that their keys and buttons exist.
    void Prepare() override {
        Tmainw& w = program_->W();
        program_->Start();
        program_->Stop();
        w.ReadingWindowClick();
        w.CardMeaningsClick();
        w.CardListWin()->findChild<QPushButton*>(QStringLiteral("CardListOpen"))->click();
        opened_ = OpenJournal(w) != nullptr && w.ReadingWin() && w.CardWin();
    }

  private slots:
    void initTestCase();
    void everyMenuItemIsOnTheMenuPage();
    void everyButtonIsInTheGuide();
    void everyKeyIsOnTheKeysPage();

  private:
    QString menuPage_, keysPage_, guide_;
    bool opened_ = false;
};

void HelpCoverageTest::initTestCase() {
    std::string error;
    std::unique_ptr<ChmFile> guide = ChmFile::Open(kGuide.toStdString(), error);
    QVERIFY2(guide, error.c_str());
    menuPage_ = PageText(*guide, "/menu.html");
    keysPage_ = PageText(*guide, "/keys.html");
    QVERIFY2(!menuPage_.isEmpty(), "the guide has no «Команды меню» page");
    QVERIFY2(!keysPage_.isEmpty(), "the guide has no «Сочетания клавиш» page");
    // The guide is what its contents lead to: a page left out of the build is not in it.
    std::string hhc;
    QVERIFY(guide->Read(guide->ContentsFile(), hhc));
    for (const ContentsEntry& entry : ParseContents(hhc)) {
        const std::string local = entry.local.substr(0, entry.local.find('#'));
        if (local.empty()) continue;
        const QString page = PageText(*guide, local);
        QVERIFY2(!page.isEmpty(), local.c_str());
        guide_ += page + QLatin1Char('\n');
    }
}

void HelpCoverageTest::everyMenuItemIsOnTheMenuPage() {
    std::set<QString> items;
    CollectMenu(program_->W().menuBar()->actions(), items);
    // The journal's items and the classic ones alike were found.
    QVERIFY(items.count(QStringLiteral("Заново")) && items.count(QStringLiteral("Дневник…")));
    const QString missing = Missing(menuPage_, items);
    QVERIFY2(missing.isEmpty(), qPrintable("not on «Команды меню»:\n" + missing));
}

void HelpCoverageTest::everyButtonIsInTheGuide() {
    QVERIFY(opened_);
    std::set<QString> captions;
    for (const QAbstractButton* button : program_->W().findChildren<QAbstractButton*>())
        if (const QString caption = Caption(button->text()); !caption.isEmpty())
            captions.insert(caption);
    QVERIFY(captions.count(QStringLiteral("Начать")) &&
            captions.count(QStringLiteral("Резервная копия…")));
    const QString missing = Missing(guide_, captions);
    QVERIFY2(missing.isEmpty(), qPrintable("not in the guide:\n" + missing));
}

void HelpCoverageTest::everyKeyIsOnTheKeysPage() {
    QVERIFY(opened_);
    // The journal, reading and card windows are the main window's children.
    Tmainw& w = program_->W();
    std::set<QString> keys;
    auto add = [&keys](const QList<QKeySequence>& sequences) {
        for (const QKeySequence& keySequence : sequences)
            if (!keySequence.isEmpty())
                keys.insert(keySequence.toString(QKeySequence::PortableText));
    };
    for (const QAction* action : w.findChildren<QAction*>()) add(action->shortcuts());
    for (const QShortcut* shortcut : w.findChildren<QShortcut*>()) add(shortcut->keys());
    QVERIFY(keys.count(QStringLiteral("Ctrl+J")) && keys.count(QStringLiteral("Ctrl+Z")));
    const QString missing = Missing(keysPage_, keys);
    QVERIFY2(missing.isEmpty(), qPrintable("not on «Сочетания клавиш»:\n" + missing));
}

QTEST_MAIN(HelpCoverageTest)
#include "help_coverage_test.moc"
