// The journal's files on the real windows: the backup between two data
// folders, a selection exported as one file, and the storage failures a user
// can meet, each with its Russian message and the reading kept.
#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "engine/card_files.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/test_deck.h"
#include "ui/card_chart.h"
#include "ui/journal_list_model.h"
#include "ui/journal_menu.h"
#include "ui/journal_window.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// Text of the main window's memo field MText, compared before and after a failed save.
QString Memo(Tmainw& w) {
    return w.findChild<QPlainTextEdit*>("MText")->toPlainText();
}

}  // namespace

// Each test function builds its own data folder, deck folder and program in init. cleanup tears
// them down in reverse, the program first.
class JournalFilesTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        home_ = std::make_unique<DataHome>();
        deck_ = std::make_unique<DeckDir>();
        program_ = std::make_unique<Program>();
    }
    void cleanup() {
        program_.reset();
        deck_.reset();
        home_.reset();
    }

    void backupRoundTripsToAnotherMachine();
    void exportSelectionHoldsEveryEntry();
    void storageFailuresKeepTheReading_data();
    void storageFailuresKeepTheReading();

  private:
    std::unique_ptr<DataHome> home_;
    std::unique_ptr<DeckDir> deck_;
    std::unique_ptr<Program> program_;
};

void JournalFilesTest::backupRoundTripsToAnotherMachine() {
    // The first reading lays cards 16 and 1 by hand and saves a two-line note.
    LayByHand(program_->W(), 5, {16, 1});
    SaveReading(program_->W(), QStringLiteral("Работа"), QStringLiteral("строка 1\nстрока 2"));
    // The program is reset and run once before the second reading is saved.
    program_->Reset();
    program_->Start();
    program_->Stop();
    SaveReading(program_->W(), QStringLiteral("Дом"));
    const auto original = EntriesIn(home_->JournalFile());
    QCOMPARE(original.size(), std::size_t{2});
    // The backup is written into the deck folder, which outlives the data folder reset below.
    const QString backup = deck_->Path() + QStringLiteral("/копия.json");
    ChooseFile(OpenJournal(program_->W()), "backupExport", backup);
    QVERIFY(QFile::exists(backup));
    // A successful export shows no message box.
    QVERIFY(program_->TakeBoxes().empty());

    // Another machine: a new data folder and no journal yet.
    program_.reset();
    home_.reset();  // the old folder's setting goes first, then the new one's
    home_ = std::make_unique<DataHome>();
    program_ = std::make_unique<Program>();
    JournalWindow* j = OpenJournal(program_->W());
    QCOMPARE(List(j)->model()->rowCount(), 0);
    QVERIFY(!QFile::exists(home_->JournalFile()));
    // Each import shows one box that names the file and ends with the count added, ": 2." and then
    // ": 0.". The list stays at two rows.
    for (int added : {2, 0}) {  // the second import adds nothing twice
        ChooseFile(j, "backupImport", backup);
        const auto boxes = program_->TakeBoxes();
        QCOMPARE(boxes.size(), std::size_t{1});
        QVERIFY2(boxes[0].text.contains(backup), qPrintable(boxes[0].text));
        QVERIFY2(boxes[0].text.endsWith(QStringLiteral(": %1.").arg(added)),
                 qPrintable(boxes[0].text));
        QCOMPARE(List(j)->model()->rowCount(), 2);
    }
    const auto restored = EntriesIn(home_->JournalFile());
    QCOMPARE(restored.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        journal::Entry a = original[i];
        journal::Entry b = restored[i];
        // id and updatedUnix may differ after the import, so both are zeroed. Every other field
        // must match.
        a.id = b.id = 0;
        a.updatedUnix = b.updatedUnix = 0;
        QVERIFY2(a == b, original[i].question.c_str());
    }

    // A damaged backup is refused by name and reason and adds nothing.
    const QString bad = deck_->Path() + QStringLiteral("/bad.json");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A JSON file cut off in the middle of the first entry.
    f.write("{\"entries\": [ {\"uid\": ");
    f.close();
    ChooseFile(j, "backupImport", bad);
    const auto boxes = program_->TakeBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QVERIFY2(boxes[0].text.contains(bad), qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(QStringLiteral("не принята")), qPrintable(boxes[0].text));
    // The refused file added no entry.
    QCOMPARE(EntriesIn(home_->JournalFile()).size(), original.size());
}

void JournalFilesTest::exportSelectionHoldsEveryEntry() {
    LayByHand(program_->W(), 5, {16});
    SaveReading(program_->W(), QStringLiteral("старый вопрос"));
    LayByHand(program_->W(), 6, {2});
    SaveReading(program_->W(), QStringLiteral("новый вопрос"));
    JournalWindow* j = OpenJournal(program_->W());
    // Every row is selected, so the export must hold both entries.
    List(j)->selectAll();
    for (const char* name : {"all.html", "all.txt"}) {
        const QString path = deck_->Path() + QLatin1Char('/') + QString::fromLatin1(name);
        // OnNextModal answers the next file dialog with the path and accepts it.
        OnNextModal([path](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        j->findChild<QPushButton*>("exportEntry")->click();
        const QString text = QString::fromUtf8(ReadBytes(path));
        const auto newer = text.indexOf(QStringLiteral("новый вопрос"));
        const auto older = text.indexOf(QStringLiteral("старый вопрос"));
        // The newer entry comes first in the file, before the older one.
        QVERIFY2(newer >= 0 && older > newer, qPrintable(path));
        QVERIFY(text.contains(QStringLiteral("Башня")));
        if (path.endsWith(QLatin1String(".html")))
            QCOMPARE(text.count(QStringLiteral("src=\"data:image/png;base64,")), 2);
    }
    QVERIFY(program_->TakeBoxes().empty());
}

void JournalFilesTest::storageFailuresKeepTheReading_data() {
    // kind is the failure to set up before the save. reason is a phrase the message must contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder where the file should be") << "folder"
                                                     << "находится папка";
    QTest::newRow("damaged file") << "damaged"
                                  << "повреждён";
    QTest::newRow("data folder is a file") << "blocked"
                                           << "Папки для дневника";
    QTest::newRow("read-only folder") << "readonly"
                                      << "нельзя записать";
}

void JournalFilesTest::storageFailuresKeepTheReading() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    if (kind == QLatin1String("readonly") && geteuid() == 0)
        QSKIP("root writes into a read-only folder");
    const QString folder = home_->Path() + QStringLiteral("/ovlanta");
    const QString file = home_->JournalFile();
    // The explicit length of 44 keeps the embedded NUL byte in the file contents.
    const QByteArray damaged("SQLite format 3\0this is not a journal at all", 44);
    // A directory is made at the path where the journal file should be.
    if (kind == QLatin1String("folder")) QVERIFY(QDir().mkpath(file));
    if (kind == QLatin1String("damaged")) {
        QVERIFY(QDir().mkpath(folder));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    if (kind == QLatin1String("blocked")) {
        QFile f(folder);
        // An empty file takes the name of the data folder. QFile closes it at the end of the
        // block.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    if (kind == QLatin1String("readonly")) {
        QVERIFY(QDir().mkpath(folder));
        // 0555 leaves the folder readable and enterable but not writable.
        QVERIFY(::chmod(folder.toLocal8Bit().constData(), 0555) == 0);
    }

    Tmainw& w = program_->W();
    program_->Start();
    program_->Stop();
    // The reading is captured after a start and stop, before the save that is expected to fail.
    const QString reading = Memo(w);
    SaveReading(w, QStringLiteral("вопрос"));
    const auto boxes = program_->TakeBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    // Exactly one box appears, naming either the file or the folder.
    QVERIFY2(boxes[0].text.contains(file) || boxes[0].text.contains(folder),
             qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(reason), qPrintable(boxes[0].text));
    QCOMPARE(Memo(w), reading);
    // The reading stays in the memo and the save command stays enabled, so the user can try again.
    QVERIFY(MenuItem(w, "NJournalSave")->isEnabled());
    // The damaged file is left byte for byte as it was.
    if (kind == QLatin1String("damaged")) QCOMPARE(ReadBytes(file), damaged);

    // Once the cause is gone the same reading saves.
    if (kind == QLatin1String("folder")) QVERIFY(QDir(file).removeRecursively());
    if (kind == QLatin1String("damaged")) QVERIFY(QFile::remove(file));
    if (kind == QLatin1String("blocked")) QVERIFY(QFile::remove(folder));
    if (kind == QLatin1String("readonly"))
        QVERIFY(::chmod(folder.toLocal8Bit().constData(), 0755) == 0);
    SaveReading(w, QStringLiteral("вопрос"));
    QVERIFY(program_->TakeBoxes().empty());
    // The retried save shows no box and leaves exactly one entry.
    QCOMPARE(EntriesIn(file).size(), std::size_t{1});
}

QTEST_MAIN(JournalFilesTest)
#include "journal_files_test.moc"
