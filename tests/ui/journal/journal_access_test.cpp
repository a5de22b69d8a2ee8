// Journals the program may read but not write, and files beside the journal
// that are not files: shown as far as they can be, never written, never
// waited on.
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cstring>

#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/program_fixture.h"
#include "ui/journal/journal_menu.h"
#include "ui/journal/journal_window.h"

using namespace ovlanta;
using namespace ovlanta::test;

class JournalAccessTest : public ProgramTest {
    Q_OBJECT

  public:
    // MakeJournal creates the journal's folder itself, so a fresh data folder is enough for every
    // row.
    JournalAccessTest() : ProgramTest(DataFolder::Fresh) {}

  private slots:
    void journalsThatCannotBeWrittenAreShown_data();
    void journalsThatCannotBeWrittenAreShown();
    void oddFilesBesideTheJournalAreRefusedAtOnce_data();
    void oddFilesBesideTheJournalAreRefusedAtOnce();

  private:
    // Two entries, written and closed as an earlier run would leave them.
    void MakeJournal();
};

void JournalAccessTest::MakeJournal() {
    // The folder is made first because the data folder starts empty.
    QVERIFY(QDir().mkpath(QFileInfo(home_->JournalFile()).path()));
    auto store = journal::Store::Open(home_->JournalFile().toStdString(), true);
    QVERIFY(store);
    // Both entries use card 16 in spread 5; only the question differs, so the search for «отпуск»
    // below keeps just the second.
    for (const char* question : {"Про работу", "Про отпуск"}) {
        journal::Entry e;
        e.spreadType = 5;
        e.spreadCaption = "На ситуацию";
        e.cards = {{1, 16}};
        e.question = question;
        e.notes = "заметки";
        QVERIFY(store->Save(e));
    }
}

void JournalAccessTest::journalsThatCannotBeWrittenAreShown_data() {
    // kind chooses how writing is blocked; reason is text the journal's status line must then
    // contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only folder") << "readonly"
                                      << "нет права записи";
    QTest::newRow("newer version") << "newer"
                                   << "более новой версией";
}

void JournalAccessTest::journalsThatCannotBeWrittenAreShown() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    MakeJournal();
    const QString file = home_->JournalFile();
    std::unique_ptr<ReadOnlyFolder> readOnly;
    // «newer»: SQLite's user_version is set one above SchemaVersion(); if that is 3, the file says
    // 4, a schema the program does not know.
    if (kind == QLatin1String("newer")) {
        sqlite3* db = nullptr;
        // Opened straight through sqlite3, so the program's own store takes no part in the change.
        QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        const std::string sql =
            "PRAGMA user_version=" + std::to_string(journal::SchemaVersion() + 1);
        QCOMPARE(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    } else {
        // «readonly»: the journal's folder is made read-only; the row is skipped when that cannot
        // be done.
        readOnly = std::make_unique<ReadOnlyFolder>(QFileInfo(file).path());
        if (!readOnly->Made()) QSKIP("root without mount rights: nothing is read-only");
    }
    // The file's bytes before the window opens; compared at the end, they show that not even
    // opening the journal wrote to it.
    const QByteArray before = ReadBytes(file);

    JournalWindow* j = OpenJournal(program_->W());
    QVERIFY(j);
    // Both entries are still listed even though the journal cannot be written.
    QCOMPARE(List(j)->model()->rowCount(), 2);
    const QString status = j->findChild<QLabel*>("journalStatus")->text();
    QVERIFY2(status.contains(QStringLiteral("Записей: 2")), qPrintable(status));
    QVERIFY2(status.contains(reason), qPrintable(status));
    // Searched like any journal.
    Type(j->findChild<QLineEdit*>("search"), QStringLiteral("отпуск"));
    // QTRY_COMPARE keeps polling, so the filter may be applied after typing rather than at once.
    QTRY_COMPARE(List(j)->model()->rowCount(), 1);
    Pick(j, 0);
    // Nothing offers a change that would be lost.
    QVERIFY(!j->findChild<QPushButton*>("deleteEntry")->isEnabled());
    QVERIFY(!j->findChild<QPushButton*>("backupImport")->isEnabled());
    auto* notes = j->findChild<QPlainTextEdit*>("entryNotes");
    QCOMPARE(notes->toPlainText(), QStringLiteral("заметки"));
    QVERIFY(notes->isReadOnly());
    QVERIFY(j->findChild<QLineEdit*>("entryQuestion")->isReadOnly());
    // The Delete key on the list must not remove the row either.
    QTest::keyClick(List(j), Qt::Key_Delete);
    QCOMPARE(List(j)->model()->rowCount(), 1);
    j->close();
    QVERIFY(program_->TakeBoxes().empty());
    // The file is byte-for-byte the same and still holds both entries.
    QCOMPARE(ReadBytes(file), before);
    QCOMPARE(EntriesIn(file).size(), std::size_t{2});
}

void JournalAccessTest::oddFilesBesideTheJournalAreRefusedAtOnce_data() {
    // suffix is appended to the journal's file name: «-journal» and «-wal» name SQLite's side
    // files, empty means the journal itself; named is the word each message must contain.
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("named");
    QTest::newRow("FIFO as the rollback journal") << "-journal"
                                                  << "fifo"
                                                  << "именованный канал";
    QTest::newRow("FIFO as the journal") << ""
                                         << "fifo"
                                         << "именованный канал";
    QTest::newRow("socket as the log") << "-wal"
                                       << "socket"
                                       << "сокет";
    QTest::newRow("link out of the folder") << ""
                                            << "link"
                                            << "за пределами папки";
}

void JournalAccessTest::oddFilesBesideTheJournalAreRefusedAtOnce() {
    QFETCH(QString, suffix);
    QFETCH(QString, kind);
    QFETCH(QString, named);
    // A real journal is made only when the odd file stands beside it; with no suffix the odd file
    // takes the journal's own place.
    if (!suffix.isEmpty()) MakeJournal();
    QVERIFY(QDir().mkpath(QFileInfo(home_->JournalFile()).path()));
    const QByteArray odd = (home_->JournalFile() + suffix).toLocal8Bit();
    ::unlink(odd.constData());
    if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading waits until a writer appears, which the two-second limit
        // below catches.
        QCOMPARE(mkfifo(odd.constData(), 0600), 0);
    } else if (kind == QLatin1String("socket")) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // sun_path is a fixed array; the path and its ending zero must fit before strcpy copies
        // it.
        QVERIFY(static_cast<std::size_t>(odd.size()) < sizeof(addr.sun_path));
        std::strcpy(addr.sun_path, odd.constData());
        // bind makes the socket's file at the path; closing the descriptor leaves that file
        // behind.
        QCOMPARE(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ::close(fd);
    } else {
        // A link to /dev/null, which lies outside the data folder.
        QCOMPARE(symlink("/dev/null", odd.constData()), 0);
    }

    QElapsedTimer clock;
    clock.start();
    Tmainw& w = program_->W();
    JournalWindow* j = OpenJournal(w);
    QVERIFY(j);
    // Opening the journal must take under two seconds, so no odd file may be opened in a way that
    // waits.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    auto boxes = program_->TakeBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    // Exactly one box, naming both the odd path and what kind of file it is.
    QVERIFY2(boxes[0].text.contains(QString::fromLocal8Bit(odd)), qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(named), qPrintable(boxes[0].text));
    QVERIFY2(j->findChild<QLabel*>("journalStatus")->text().contains(named),
             qPrintable(j->findChild<QLabel*>("journalStatus")->text()));
    j->close();

    // Saving names the same file in the dialog, which stays with the reading.
    program_->Start();
    program_->Stop();
    QString said;
    qint64 took = -1;
    // The handler times only the click on «save», then reads the fault shown in the dialog before
    // closing it.
    OnNextModal([&](QWidget* dialog) {
        clock.restart();
        dialog->findChild<QPushButton*>(QStringLiteral("save"))->click();
        took = clock.elapsed();
        said = dialog->findChild<QLabel*>(QStringLiteral("saveFault"))->text();
        static_cast<QDialog*>(dialog)->reject();
    });
    MenuItem(w, "NJournalSave")->trigger();
    // took starts at -1, so this waits until the handler has run.
    QTRY_VERIFY(took >= 0);
    QVERIFY2(took < 2000, qPrintable(QString::number(took)));
    QVERIFY2(said.contains(named), qPrintable(said));
    QVERIFY(program_->TakeBoxes().empty());
    QVERIFY(!w.SpreadCommands().State().Laid.empty());
    // lstat looks at the link or special file itself, not at what it points to; not a regular file
    // means nothing replaced it.
    struct stat st {};
    QCOMPARE(lstat(odd.constData(), &st), 0);
    QVERIFY(!S_ISREG(st.st_mode));  // left as it was
}

QTEST_MAIN(JournalAccessTest)
#include "journal_access_test.moc"
