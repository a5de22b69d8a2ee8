// The journal window importing a backup of 10,000 full entries (~140 MB)
// and one of 100,000 small ones, through its buttons on the real windows
// (offscreen unless a platform is set): the longest the window's thread went
// without running a 5 ms timer while the import ran (target under 50 ms),
// and the import's wall time.
//   usage: ovlanta_backup_window_bench
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "bench/journal_fill.h"
#include "journal/backup_format.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/test_deck.h"

using namespace ovlanta;

namespace {

// Writes the head, the entries joined by commas, then the tail, sending the text to the file
// whenever it passes 1 MiB so memory stays near that size however big the backup; false when the
// file cannot be opened or fclose reports an error.
bool WriteBackupFile(const std::string& path, int n, bool big) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    std::mt19937 random(3);
    std::string chunk = journal::BackupHead();
    for (int i = 0; i < n; ++i) {
        journal::Entry e;
        if (big) {
            e = journal::bench::MakeEntry(random, i);
        } else {
            // Small entries are a second apart, with spread types cycling 5 to 9 and one card
            // whose second number runs 1 to 22.
            e.createdUnix = 1'600'000'000 + i;
            e.spreadType = 5 + i % 5;
            e.question = "Вопрос номер " + std::to_string(i);
            e.cards = {{1, 1 + i % 22}};
            e.reading = "Короткое толкование.";
        }
        char uid[33];
        // Thirty-two hex digits of i + 1, small entries shifted by 10,000,000 so the two files
        // share no uid: small entry 0 gets …00989681, full entry 0 gets …00000001.
        std::snprintf(uid, sizeof uid, "%032x", i + 1 + (big ? 0 : 10'000'000));
        e.uid = uid;
        e.updatedUnix = e.createdUnix;
        // The separator goes before every entry but the first, leaving no comma before the tail.
        if (i > 0) chunk += ",\n";
        journal::AppendBackupEntry(chunk, e);
        if (chunk.size() > (1 << 20)) {
            std::fwrite(chunk.data(), 1, chunk.size(), out);
            chunk.clear();
        }
    }
    chunk += journal::BackupTail();
    std::fwrite(chunk.data(), 1, chunk.size(), out);
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Only when unset, so a platform named in the environment shows the real windows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // Set before the application starts, so the journal is made in the temporary home and removed
    // with it.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    test::TempDeck deck;
    test::Program program;
    JournalWindow* j = test::OpenJournal(program.W());
    if (j == nullptr) return 2;
    bool ok = true;
    for (const auto& [n, big] : {std::pair{10'000, true}, std::pair{100'000, false}}) {
        const QString file = home.path() + QStringLiteral("/backup-%1.json").arg(n);
        if (!WriteBackupFile(file.toStdString(), n, big)) return 2;
        qint64 longest = 0;
        int ticks = 0;
        QElapsedTimer since;
        QTimer tick;
        // Counts only while the «backupProgress» dialog exists: the first such tick starts the
        // clock and each later one takes the gap since the one before, so ticks at 0, 5 and 73 ms
        // give longest 68.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (!j->findChild<QProgressDialog*>(QStringLiteral("backupProgress"))) return;
            if (since.isValid()) longest = std::max(longest, since.elapsed());
            since.start();
            ++ticks;
        });
        tick.start(5);
        QElapsedTimer wall;
        wall.start();
        test::RunBackup(j, "backupImport", file);
        const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
        tick.stop();
        const auto boxes = program.TakeBoxes();
        std::printf(
            "import of %6d %s entries: %6.2f s, %d ticks, window thread blocked at most %lld ms "
            "(target under 50 ms)\n  %s\n",
            n, big ? "full" : "small", seconds, ticks, static_cast<long long>(longest),
            boxes.empty() ? "(no message)" : qPrintable(boxes.front().text));
        // A round passes only with every gap under 50 ms and at least one message box shown.
        ok = ok && longest < 50 && !boxes.empty();
        QFile::remove(file);
    }
    return ok ? 0 : 1;
}
