// The journal's files on the real windows: the backup between two data
// folders, a selection exported as one file, and the storage failures a user
// can meet, each with its Russian message in the save dialog and the reading
// kept.
#include <sched.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "deckformat/card_files.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/program_fixture.h"
#include "tests/ui/test_deck.h"
#include "ui/journal/card_chart.h"
#include "ui/journal/journal_list_model.h"
#include "ui/journal/journal_menu.h"
#include "ui/journal/journal_window.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// Reads the reading text through the child named «MText».
QString Memo(Tmainw& w) {
    return w.findChild<QPlainTextEdit*>("MText")->toPlainText();
}

}  // namespace

class JournalFilesTest : public ProgramTest {
    Q_OBJECT

  public:
    JournalFilesTest() : ProgramTest(DataFolder::Fresh) {}

  private slots:
    void backupRoundTripsToAnotherMachine();
    void exportSelectionHoldsEveryEntry();
    void printAnEntryFromTheJournal();
    void exportFromTheJournalReadsBack_data();
    void exportFromTheJournalReadsBack();
    void backupOfAnEmptyJournal();
    void backupImportKeepsTheWindowDrawing();
    void cancelledImportLeavesTheJournalAsItWas();
    void storageFailuresKeepTheReading_data();
    void storageFailuresKeepTheReading();
};

void JournalFilesTest::backupRoundTripsToAnotherMachine() {
    // Spread 5 with cards 16 and 1, saved with a two-line note so line breaks take part in the
    // round trip.
    LayByHand(program_->W(), 5, {16, 1});
    SaveReading(program_->W(), QStringLiteral("Работа"), QStringLiteral("строка 1\nстрока 2"));
    // Reset, Start and Stop give a second reading, saved as «Дом».
    program_->Reset();
    program_->Start();
    program_->Stop();
    SaveReading(program_->W(), QStringLiteral("Дом"));
    const auto original = EntriesIn(home_->JournalFile());
    QCOMPARE(original.size(), std::size_t{2});
    // The backup's name is in Cyrillic, so non-ASCII paths are used both on export and import.
    const QString backup = DeckPath() + QStringLiteral("/копия.json");
    RunBackup(OpenJournal(program_->W()), "backupExport", backup);
    QVERIFY(QFile::exists(backup));
    QVERIFY(program_->TakeBoxes().empty());

    // Another machine: a new data folder and no journal yet.
    program_.reset();
    home_.reset();  // the old folder's setting goes first, then the new one's
    home_ = std::make_unique<DataHome>();
    // The new DataHome and Program start with no journal file, as checked just below.
    program_ = std::make_unique<Program>();
    JournalWindow* j = OpenJournal(program_->W());
    QCOMPARE(List(j)->model()->rowCount(), 0);
    QVERIFY(!QFile::exists(home_->JournalFile()));
    // The first import adds both entries, the second adds none because both are already there; the
    // box ends with «: 2.» then «: 0.», and the list shows two rows either time.
    for (int added : {2, 0}) {  // the second import adds nothing twice
        RunBackup(j, "backupImport", backup);
        const auto boxes = program_->TakeBoxes();
        QCOMPARE(boxes.size(), std::size_t{1});
        QVERIFY2(boxes[0].text.contains(backup), qPrintable(boxes[0].text));
        QVERIFY2(boxes[0].text.endsWith(QStringLiteral(": %1.").arg(added)),
                 qPrintable(boxes[0].text));
        QCOMPARE(List(j)->model()->rowCount(), 2);
    }
    const auto restored = EntriesIn(home_->JournalFile());
    QCOMPARE(restored.size(), original.size());
    // Entries are compared by position, so the backup must keep the journal's order.
    for (std::size_t i = 0; i < original.size(); ++i) {
        journal::Entry a = original[i];
        journal::Entry b = restored[i];
        // Ids, write times and revisions are the journal's own: a restored
        // entry starts afresh.
        a.id = b.id = 0;
        a.updatedUnix = b.updatedUnix = 0;
        a.revision = b.revision = 0;
        // The question names the entry in the failure message.
        QVERIFY2(a == b, original[i].question.c_str());
    }

    // A damaged backup is refused by name and reason and adds nothing.
    const QString bad = DeckPath() + QStringLiteral("/bad.json");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Valid JSON cut off in the middle of the first entry.
    f.write("{\"entries\": [ {\"uid\": ");
    f.close();
    RunBackup(j, "backupImport", bad);
    const auto boxes = program_->TakeBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QVERIFY2(boxes[0].text.contains(bad), qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(QStringLiteral("не принята")), qPrintable(boxes[0].text));
    // The refused backup leaves the two restored entries as they were.
    QCOMPARE(EntriesIn(home_->JournalFile()).size(), original.size());
}

void JournalFilesTest::exportSelectionHoldsEveryEntry() {
    // «новый вопрос» is saved after «старый вопрос», so it is the newer entry.
    LayByHand(program_->W(), 5, {16});
    SaveReading(program_->W(), QStringLiteral("старый вопрос"));
    LayByHand(program_->W(), 6, {2});
    SaveReading(program_->W(), QStringLiteral("новый вопрос"));
    JournalWindow* j = OpenJournal(program_->W());
    List(j)->selectAll();
    for (const char* name : {"all.html", "all.txt"}) {
        const QString path = DeckPath() + QLatin1Char('/') + QString::fromLatin1(name);
        // path is captured by value because the handler runs later, once the file dialog opens;
        // selectFile then accept stand in for the user's choice.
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
        // The newer question comes first and the older one after it.
        QVERIFY2(newer >= 0 && older > newer, qPrintable(path));
        QVERIFY(text.contains(QStringLiteral("Башня")));
        if (path.endsWith(QLatin1String(".html")))
            QCOMPARE(text.count(QStringLiteral("src=\"data:image/png;base64,")), 2);
    }
    QVERIFY(program_->TakeBoxes().empty());
}

namespace {

// Two saved readings told apart by question, notes and card.
void SaveTwo(Tmainw& w) {
    // The older reading is spread 5 with card 16, the newer spread 6 with cards 2 and 9.
    LayByHand(w, 5, {16});
    SaveReading(w, QStringLiteral("старый вопрос"), QStringLiteral("заметка о старом"));
    LayByHand(w, 6, {2, 9});
    SaveReading(w, QStringLiteral("новый вопрос"), QStringLiteral("заметка о новом"));
}

}  // namespace

void JournalFilesTest::printAnEntryFromTheJournal() {
    SaveTwo(program_->W());
    JournalWindow* j = OpenJournal(program_->W());
    // Index 1 is the older entry because the list shows the newest first.
    Pick(j, 1);  // the older one
    const QString pdf = DeckPath() + QStringLiteral("/entry.pdf");
    // The click that prints is passed in, so the preview is handled while it runs and its output
    // goes to pdf.
    QVERIFY(PrintThroughPreview(pdf, [j] { j->findChild<QPushButton*>("printEntry")->click(); }));
    const QString text = PdfText(pdf);
    // TextLine1(16, 5) is taken for card 16 in spread type 5, the older entry's card and spread.
    for (const QString& part : {QStringLiteral("старый вопрос"), QStringLiteral("заметка о старом"),
                                QString::fromStdString(TextLine1(16, 5))})
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in:\n") + text));
    // Only the picked entry is printed, so the newer question must be absent.
    QVERIFY2(!text.contains(QStringLiteral("новый вопрос")), qPrintable(text));
    QVERIFY(program_->TakeBoxes().empty());
}

void JournalFilesTest::exportFromTheJournalReadsBack_data() {
    // all exports the whole selection rather than one picked entry; the file's suffix picks the
    // format.
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("file");
    QTest::newRow("an entry as PDF") << false << "entry.pdf";
    QTest::newRow("an entry as OpenDocument") << false << "entry.odt";
    QTest::newRow("a selection as PDF") << true << "all.pdf";
    QTest::newRow("a selection as OpenDocument") << true << "all.odt";
}

void JournalFilesTest::exportFromTheJournalReadsBack() {
    QFETCH(bool, all);
    QFETCH(QString, file);
    SaveTwo(program_->W());
    JournalWindow* j = OpenJournal(program_->W());
    if (all) {
        List(j)->selectAll();
    } else {
        Pick(j, 0);  // the newer one
    }
    const QString path = DeckPath() + QLatin1Char('/') + file;
    ChooseFile(j, "exportEntry", path);
    QVERIFY(program_->TakeBoxes().empty());
    QString text;
    if (file.endsWith(QLatin1String(".pdf"))) {
        // A PDF starts with «%PDF»; an OpenDocument file is a ZIP archive starting «PK», whose
        // text unzip -p prints from content.xml, waited on for up to 30 seconds.
        QVERIFY(ReadBytes(path).startsWith("%PDF"));
        text = PdfText(path);
    } else {
        QVERIFY(ReadBytes(path).startsWith("PK"));
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), path, QStringLiteral("content.xml")});
        QVERIFY(unzip.waitForFinished(30000));
        text = QString::fromUtf8(unzip.readAllStandardOutput());
    }
    const auto newer = text.indexOf(QStringLiteral("новый вопрос"));
    const auto older = text.indexOf(QStringLiteral("старый вопрос"));
    QVERIFY2(newer >= 0, qPrintable(text.left(2000)));
    QVERIFY(text.contains(QStringLiteral("заметка о новом")));
    // TextLine1(9, 6) belongs to card 9 in spread 6, the newer entry's second card.
    QVERIFY(text.contains(QString::fromStdString(TextLine1(9, 6))));
    if (all) {
        QVERIFY2(older > newer, qPrintable(text.left(2000)));
        QVERIFY(text.contains(QString::fromStdString(TextLine1(16, 5))));
    } else {
        // Only the newer entry was exported, so the older question is not found at all.
        QCOMPARE(older, -1);
        QVERIFY(!text.contains(QStringLiteral("заметка о старом")));
    }
}

void JournalFilesTest::backupOfAnEmptyJournal() {
    // No journal yet: nothing to copy, said so, and no file is made anywhere.
    JournalWindow* j = OpenJournal(program_->W());
    const QString backup = DeckPath() + QStringLiteral("/пусто.json");
    // With no journal the click asks for no file: one box names the journal and says there is
    // nothing to copy.
    j->findChild<QPushButton*>("backupExport")->click();
    auto boxes = program_->TakeBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QVERIFY2(boxes[0].text.contains(home_->JournalFile()), qPrintable(boxes[0].text));
    QVERIFY2(boxes[0].text.contains(QStringLiteral("копировать нечего")),
             qPrintable(boxes[0].text));
    QVERIFY(!QFile::exists(home_->JournalFile()));
    // Not even the «ovlanta» folder, where the journal file would go, is created.
    QVERIFY(!QDir(home_->Path() + QStringLiteral("/ovlanta")).exists());

    // A journal whose entries are all gone backs up as an empty copy that
    // restores nothing, and the journal is left as it was.
    program_.reset();
    // The program is gone while the store is opened, so the empty journal is made on disk before a
    // new program reads it.
    QVERIFY(journal::Store::Open(home_->JournalFile().toStdString(), true).ok());
    program_ = std::make_unique<Program>();
    j = OpenJournal(program_->W());
    QCOMPARE(List(j)->model()->rowCount(), 0);
    // The empty journal exports with no box, and importing that copy reports «: 0.» and adds no
    // rows.
    RunBackup(j, "backupExport", backup);
    QVERIFY(program_->TakeBoxes().empty());
    QVERIFY(QFile::exists(backup));
    RunBackup(j, "backupImport", backup);
    boxes = program_->TakeBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QVERIFY2(boxes[0].text.endsWith(QStringLiteral(": 0.")), qPrintable(boxes[0].text));
    QCOMPARE(List(j)->model()->rowCount(), 0);
    QVERIFY(EntriesIn(home_->JournalFile()).empty());
}

// A backup of n small entries of its own, written straight to path.
void WriteBigBackup(const QString& path, int n) {
    std::vector<journal::Entry> entries;
    for (int i = 0; i < n; ++i) {
        journal::Entry e;
        char uid[33];
        // 32 lowercase hex digits of i + 1, zero-padded: i = 0 gives 31 zeros then 1, so every
        // entry gets a distinct uid.
        std::snprintf(uid, sizeof uid, "%032x", i + 1);
        e.uid = uid;
        // Creation times go up by one second per entry.
        e.createdUnix = 1'600'000'000 + i;
        e.updatedUnix = e.createdUnix;
        e.spreadType = kFirstSpreadType;
        e.question = "Вопрос " + std::to_string(i);
        // i % 22 runs from 0 to 21, so cards cycle through 1 to 22; i = 22 gives card 1 again.
        e.cards = {{1, 1 + i % 22}};
        e.reading = "Толкование";
        entries.push_back(std::move(e));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const std::string text = journal::WriteBackup(entries);
    // The whole text must be written; a short write fails the test.
    QCOMPARE(f.write(text.data(), static_cast<qint64>(text.size())),
             static_cast<qint64>(text.size()));
}

// What the window's thread saw while a backup ran: the progress dialog's
// labels, and the longest it went without running a 5 ms timer.
struct Watch {
    // Each new label text, recorded only when it differs from the last one.
    QStringList labels;
    // Longest time between two ticks while the progress dialog was visible.
    qint64 longestGapMs = 0;
    // Ticks counted while the progress dialog was visible.
    int ticks = 0;
};

void JournalFilesTest::backupImportKeepsTheWindowDrawing() {
    // Enough entries that the import lasts long enough for many 5 ms ticks.
    constexpr int kEntries = 30000;
    const QString backup = DeckPath() + QStringLiteral("/большая.json");
    WriteBigBackup(backup, kEntries);
    JournalWindow* j = OpenJournal(program_->W());
    Watch watch;
    QElapsedTimer since;
    QTimer tick;
    // The timer runs on the window's thread, so long gaps between its ticks mean that thread was
    // blocked.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        auto* progress = j->findChild<QProgressDialog*>(QStringLiteral("backupProgress"));
        if (!progress || !progress->isVisible()) return;
        // since is invalid on the first visible tick, so no gap is measured until the second.
        if (since.isValid()) watch.longestGapMs = std::max(watch.longestGapMs, since.elapsed());
        since.start();
        ++watch.ticks;
        QVERIFY(progress->windowModality() == Qt::WindowModal);
        if (watch.labels.isEmpty() || watch.labels.back() != progress->labelText())
            watch.labels << progress->labelText();
    });
    tick.start(5);
    RunBackup(j, "backupImport", backup);
    tick.stop();
    // The dialog was up, counting, while the window's own timer kept running.
    QVERIFY2(watch.ticks >= 10, qPrintable(QString::number(watch.ticks)));
    QVERIFY2(watch.longestGapMs < 1000, qPrintable(QString::number(watch.longestGapMs)));
    // The count uses a space between thousands and never starts at zero: «Импорт: 12 500 из 30
    // 000» matches, «Импорт: 0 из 30 000» does not.
    static const QRegularExpression counting(QStringLiteral("^Импорт: [1-9][0-9 ]* из 30 000$"));
    QVERIFY2(!watch.labels.filter(counting).isEmpty(), qPrintable(watch.labels.join(u'|')));
    const auto boxes = program_->TakeBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    // The box's count has no thousands separator.
    QVERIFY2(boxes[0].text.endsWith(QStringLiteral(": 30000.")), qPrintable(boxes[0].text));
    // The list shows what came in.
    QCOMPARE(static_cast<JournalListModel*>(List(j)->model())->Total(), kEntries);
}

void JournalFilesTest::cancelledImportLeavesTheJournalAsItWas() {
    LayByHand(program_->W(), 5, {16});
    SaveReading(program_->W(), QStringLiteral("Своя запись"));
    const auto before = EntriesIn(home_->JournalFile());
    QCOMPARE(before.size(), std::size_t{1});
    const QString backup = DeckPath() + QStringLiteral("/большая.json");
    WriteBigBackup(backup, 30000);
    JournalWindow* j = OpenJournal(program_->W());
    ChooseFile(j, "backupImport", backup);
    // «Отмена» once the count has begun.
    QProgressDialog* progress = nullptr;
    // The assignment inside the condition keeps the dialog for use after the wait; waiting for a
    // count other than 0 means the import has really begun before it is cancelled.
    QTRY_VERIFY_WITH_TIMEOUT(
        (progress = j->findChild<QProgressDialog*>(QStringLiteral("backupProgress"))) &&
            progress->labelText().startsWith(QStringLiteral("Импорт: ")) &&
            !progress->labelText().startsWith(QStringLiteral("Импорт: 0 ")),
        20000);
    QPushButton* cancel = nullptr;
    // The cancel button is found by its Russian text among the dialog's buttons.
    for (QPushButton* button : progress->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Отмена")) cancel = button;
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The import is finished once its «backupRun» object is gone.
    QVERIFY(QTest::qWaitFor(
        [j] { return j->findChild<QObject*>(QStringLiteral("backupRun")) == nullptr; }, 30000));
    const auto boxes = program_->TakeBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes[0].text, QStringLiteral("Импорт отменён: дневник не изменён."));
    // After cancelling, the journal is equal to what it was before, so no part of the 30000
    // entries stayed.
    QVERIFY(EntriesIn(home_->JournalFile()) == before);
    QCOMPARE(List(j)->model()->rowCount(), 1);
}

void JournalFilesTest::storageFailuresKeepTheReading_data() {
    // Each row gives the kind of failure and the text the save dialog's fault must contain.
    FailureTable("kind", {
                             {"folder where the file should be", "folder", "находится папка"},
                             {"damaged file", "damaged", "повреждён"},
                             {"data folder is a file", "blocked", "Папки для дневника"},
                             {"read-only folder", "readonly", "нельзя записать"},
                         });
}

void JournalFilesTest::storageFailuresKeepTheReading() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString folder = home_->Path() + QStringLiteral("/ovlanta");
    const QString file = home_->JournalFile();
    // The size is given because the text holds a zero byte where a plain C string would end; 15 +
    // 1 + 28 = 44 bytes, a SQLite header followed by text that is no database.
    const QByteArray damaged("SQLite format 3\0this is not a journal at all", 44);
    // «folder»: a directory stands at the journal file's path.
    if (kind == QLatin1String("folder")) QVERIFY(QDir().mkpath(file));
    if (kind == QLatin1String("damaged")) {
        QVERIFY(QDir().mkpath(folder));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    // «blocked»: an empty file takes the place of the «ovlanta» folder; QFile closes it at the end
    // of the block.
    if (kind == QLatin1String("blocked")) {
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    std::unique_ptr<ReadOnlyFolder> readOnly;
    if (kind == QLatin1String("readonly")) {
        QVERIFY(QDir().mkpath(folder));
        readOnly = std::make_unique<ReadOnlyFolder>(folder);
        if (!readOnly->Made()) QSKIP("root without mount rights: nothing is read-only");
    }

    Tmainw& w = program_->W();
    // Start and Stop leave a reading to save; its text is kept to show it survives the failure.
    program_->Start();
    program_->Stop();
    const QString reading = Memo(w);
    // The save dialog stays up with the reason inside it, and no box.
    QString fault;
    bool stayed = false;
    OnNextModal([&](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("question"))
            ->setText(QStringLiteral("вопрос"));
        dialog->findChild<QPushButton*>(QStringLiteral("save"))->click();
        // Read right after the click: the dialog must still be open, showing the fault.
        stayed = dialog->isVisible();
        fault = dialog->findChild<QLabel*>(QStringLiteral("saveFault"))->text();
        dialog->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    });
    MenuItem(w, "NJournalSave")->trigger();
    QVERIFY(stayed);
    QVERIFY(program_->TakeBoxes().empty());
    // The fault names either the journal file or its folder, depending on which one is at fault.
    QVERIFY2(fault.contains(file) || fault.contains(folder), qPrintable(fault));
    QVERIFY2(fault.contains(reason), qPrintable(fault));
    QCOMPARE(Memo(w), reading);
    QVERIFY(MenuItem(w, "NJournalSave")->isEnabled());
    // The damaged file is left exactly as it was.
    if (kind == QLatin1String("damaged")) QCOMPARE(ReadBytes(file), damaged);

    // Once the cause is gone the same reading saves.
    if (kind == QLatin1String("folder")) QVERIFY(QDir(file).removeRecursively());
    if (kind == QLatin1String("damaged")) QVERIFY(QFile::remove(file));
    if (kind == QLatin1String("blocked")) QVERIFY(QFile::remove(folder));
    if (kind == QLatin1String("readonly")) QVERIFY(readOnly->Undo());
    SaveReading(w, QStringLiteral("вопрос"));
    QVERIFY(program_->TakeBoxes().empty());
    QCOMPARE(EntriesIn(file).size(), std::size_t{1});
}

QTEST_MAIN(JournalFilesTest)
#include "journal_files_test.moc"
