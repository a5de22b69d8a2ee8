// The help viewer as the program runs it: the real ovlanta-help process,
// started by the help commands of the real main window. Whatever happens to
// the viewer, the main window goes on drawing and keeps its reading.
#include <signal.h>
#include <sys/types.h>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "tests/harness/window_harness.h"
#include "tests/ui/help/chm_fixture.h"
#include "tests/ui/test_deck.h"
#include "ui/help/help_processes.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// The viewer processes this test process has started.
std::vector<pid_t> Viewers() {
    std::vector<pid_t> found;
    const QString self = QString::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = static_cast<pid_t>(entry.toInt(&number));
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QString line = QString::fromUtf8(stat.readAll());
        // pid (comm) state ppid ...; the name may hold spaces, so from the last ')'.
        const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
        const QString name = line.mid(line.indexOf(QLatin1Char('(')) + 1,
                                      close - line.indexOf(QLatin1Char('(')) - 1);
        const QStringList rest = line.mid(close + 2).split(QLatin1Char(' '));
        if (name == QStringLiteral("ovlanta-help") && rest.size() > 1 && rest[1] == self)
            found.push_back(pid);
    }
    return found;
}

bool Alive(pid_t pid) {
    return QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

// The program's boxes as they come, kept: true once there is one.
struct BoxesSeen {
    Program& program;
    std::vector<SeenBox> boxes;
    bool operator()() {
        for (SeenBox& box : program.TakeBoxes()) boxes.push_back(box);
        return !boxes.empty();
    }
};

QString Memo(Tmainw& w) {
    return w.findChild<QPlainTextEdit*>("MText")->toPlainText();
}

}  // namespace

class HelpProcessTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aDocumentShowsInAViewerOfItsOwn();
    void theSameDocumentAgainRaisesItsViewer();
    void viewersEndWithTheMainWindow();
    void aViewerThatDiesOrFreezesIsReported_data();
    void aViewerThatDiesOrFreezesIsReported();
    void anUnreadableDocumentEndsTheViewerQuietly();
    void aViewerOverItsMemoryLimitIsReported();

  private:
    QString Deck(const char* file) const {
        return DeckPath(*deck_) + QStringLiteral("/Help/") + file;
    }
    // Opens the document of a help menu item and waits for its window.
    void OpenAndWait(const char* item);
    // One Start and Stop on the main window; the reading grows by a card.
    void DrawCard();

    QTemporaryDir fixtures_;
    std::unique_ptr<TempDeck> deck_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<QSignalSpy> shown_;
};

void HelpProcessTest::initTestCase() {
    QString error;
    QVERIFY2(CompileHelp(TwoPageHelp(QStringLiteral("Как пользоваться")),
                         fixtures_.filePath("help.chm"), error),
             qPrintable(error));
    QVERIFY2(CompileHelp(TwoPageHelp(QStringLiteral("Азбука Таро")),
                         fixtures_.filePath("azbuka_taro.chm"), error),
             qPrintable(error));
}

void HelpProcessTest::init() {
    deck_ = std::make_unique<TempDeck>();
    for (const char* file : {"help.chm", "azbuka_taro.chm"}) {
        QFile::remove(Deck(file));
        QVERIFY(QFile::copy(fixtures_.filePath(QString::fromLatin1(file)), Deck(file)));
    }
    program_ = std::make_unique<Program>();
    FakeDesktop& desktop = program_->Desktop();
    desktop.helpViewer = HelpViewer::Process;
    // Quicker than the program's own watchdog, still far above a start-up.
    desktop.viewerLimits.pingEvery = std::chrono::milliseconds{250};
    desktop.viewerLimits.answerWithin = std::chrono::milliseconds{4000};
}

void HelpProcessTest::cleanup() {
    shown_.reset();
    program_.reset();
    deck_.reset();
    // No viewer outlives the window that started it.
    QTRY_VERIFY(Viewers().empty());
}

void HelpProcessTest::OpenAndWait(const char* item) {
    if (!shown_)
        shown_ = std::make_unique<QSignalSpy>(&program_->Desktop().Viewers(),
                                              &HelpProcesses::viewerShown);
    const qsizetype before = shown_->size();
    MenuItem(program_->W(), item)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(shown_->size() > before, 30000);
}

void HelpProcessTest::DrawCard() {
    Tmainw& w = program_->W();
    const int cards = CardsOnTable(w);
    program_->Start();
    program_->Stop();
    QTRY_COMPARE(CardsOnTable(w), cards + 1);
}

void HelpProcessTest::aDocumentShowsInAViewerOfItsOwn() {
    OpenAndWait("N12");
    QCOMPARE(shown_->back().at(0).toString(), QFileInfo(Deck("help.chm")).canonicalFilePath());
    QCOMPARE(Viewers().size(), std::size_t{1});
    // The program's own window has no help window in it.
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY(!top->inherits("ovlanta::HelpWindow"));
    DrawCard();
    QVERIFY(program_->TakeBoxes().empty());
}

void HelpProcessTest::theSameDocumentAgainRaisesItsViewer() {
    OpenAndWait("N12");
    const std::vector<pid_t> first = Viewers();
    QCOMPARE(first.size(), std::size_t{1});
    const QList<QProcess*> processes = program_->Desktop().Viewers().findChildren<QProcess*>();
    QCOMPARE(processes.size(), qsizetype{1});
    QSignalSpy answers(processes.front(), &QProcess::readyReadStandardOutput);
    MenuItem(program_->W(), "N12")->trigger();
    MenuItem(program_->W(), "N12")->trigger();
    QCOMPARE(program_->Desktop().Viewers().findChildren<QProcess*>(), processes);
    // The viewer reads its input in order: a ping sent after the two raises
    // is answered only once it has read them. One ping may already be out,
    // so the second answer from now is to a later one.
    QTRY_VERIFY_WITH_TIMEOUT(answers.size() >= 2, 15000);
    QCOMPARE(Viewers(), first);
    QVERIFY(Alive(first.front()));

    OpenAndWait("N14");  // another document: a viewer of its own
    QCOMPARE(Viewers().size(), std::size_t{2});
    QVERIFY(program_->TakeBoxes().empty());
}

void HelpProcessTest::viewersEndWithTheMainWindow() {
    OpenAndWait("N12");
    OpenAndWait("N14");
    const std::vector<pid_t> started = Viewers();
    QCOMPARE(started.size(), std::size_t{2});
    program_->W().close();
    shown_.reset();
    program_.reset();
    for (const pid_t pid : started) QTRY_VERIFY(!Alive(pid));
}

void HelpProcessTest::aViewerThatDiesOrFreezesIsReported_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("reason");
    QTest::newRow("killed") << int{SIGKILL} << "программа просмотра завершилась аварийно";
    QTest::newRow("crashed") << int{SIGSEGV} << "программа просмотра завершилась аварийно";
    QTest::newRow("frozen") << int{SIGSTOP}
                            << "программа просмотра перестала отвечать и была остановлена";
}

void HelpProcessTest::aViewerThatDiesOrFreezesIsReported() {
    QFETCH(int, signal);
    QFETCH(QString, reason);
    Tmainw& w = program_->W();
    DrawCard();
    OpenAndWait("N12");
    const std::vector<pid_t> viewer = Viewers();
    QCOMPARE(viewer.size(), std::size_t{1});
    const QString reading = Memo(w);

    QVERIFY(::kill(viewer.front(), signal) == 0);
    // The main window draws while the viewer is dying or frozen.
    DrawCard();
    QVERIFY(Memo(w).endsWith(reading));
    QVERIFY(Memo(w).size() > reading.size());

    BoxesSeen seen{*program_, {}};
    QTRY_VERIFY_WITH_TIMEOUT(seen(), 15000);
    const std::vector<SeenBox>& boxes = seen.boxes;
    QCOMPARE(boxes.size(), std::size_t{1});
    const QString path = QFileInfo(Deck("help.chm")).canonicalFilePath();
    QCOMPARE(boxes[0].text,
             QStringLiteral("Справку «%1» показать не удалось: %2.").arg(path, reason));
    QVERIFY(!boxes[0].modal);
    QCOMPARE(boxes[0].parent.data(), static_cast<QWidget*>(&w));
    QTRY_VERIFY(!Alive(viewer.front()));

    // The reading is kept, and the same command starts a fresh viewer.
    QVERIFY(Memo(w).endsWith(reading));
    OpenAndWait("N12");
    QCOMPARE(Viewers().size(), std::size_t{1});
    QVERIFY(Viewers() != viewer);
}

void HelpProcessTest::anUnreadableDocumentEndsTheViewerQuietly() {
    // Like a missing document: no message.
    QFile::remove(Deck("help.chm"));
    QFile bad(Deck("help.chm"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'x'));
    bad.close();

    // The viewer's own answer: it cannot read the file.
    QProcess direct;
    direct.start(QStringLiteral(OVLANTA_HELP_VIEWER_PROGRAM), {Deck("help.chm")});
    QVERIFY(direct.waitForFinished(30000));
    QCOMPARE(direct.exitStatus(), QProcess::NormalExit);
    QCOMPARE(direct.exitCode(), kHelpViewerCannotRead);

    MenuItem(program_->W(), "N12")->trigger();
    const QList<QProcess*> processes = program_->Desktop().Viewers().findChildren<QProcess*>();
    QCOMPARE(processes.size(), qsizetype{1});
    QSignalSpy finished(processes.front(), &QProcess::finished);
    QVERIFY(finished.wait(15000));
    QCOMPARE(finished.front().at(1).value<QProcess::ExitStatus>(), QProcess::NormalExit);
    QCOMPARE(finished.front().at(0).toInt(), kHelpViewerCannotRead);
    QTRY_VERIFY(Viewers().empty());
    DrawCard();
    QVERIFY(program_->TakeBoxes().empty());
}

void HelpProcessTest::aViewerOverItsMemoryLimitIsReported() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("sanitizer builds run the viewer without an address-space limit");
#endif
    // Too little for Qt itself: the limit really binds the viewer.
    program_->Desktop().viewerLimits.addressSpace = std::uint64_t{48} << 20;
    MenuItem(program_->W(), "N12")->trigger();
    BoxesSeen seen{*program_, {}};
    QTRY_VERIFY_WITH_TIMEOUT(seen(), 15000);
    const std::vector<SeenBox>& boxes = seen.boxes;
    QVERIFY(boxes[0].text.startsWith(QStringLiteral("Справку «%1» показать не удалось: ")
                                         .arg(QFileInfo(Deck("help.chm")).canonicalFilePath())));
    DrawCard();
}

QTEST_MAIN(HelpProcessTest)
#include "help_process_test.moc"
