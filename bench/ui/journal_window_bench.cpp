// The journal window on a journal of 10,000 entries of 22 cards (or as many
// as asked), on the real main window (offscreen unless a platform is set):
// the time from «Дневник…» until the list is painted, each key of a search
// until the list answers and is painted, and the resident memory the window
// adds. Before that it checks that start-up left the journal alone: no SQLite
// allocation and no open journal file. Prints wall and CPU time; run it on an
// idle machine for figures worth comparing.
//   usage: ovlanta_journal_window_bench [runs [entries]]
#include <sqlite3.h>
#include <time.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/journal_fill.h"
#include "process_figures.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/test_deck.h"
#include "ui/journal/journal_list_model.h"
#include "ui/journal/journal_menu.h"
#include "ui/journal/journal_window.h"

using namespace ovlanta;
using bench::CpuMs;
using bench::StatusMb;

namespace {

// True when a file descriptor of this process is open on path.
bool FileOpen(const QString& path) {
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System))
        if (QFile::symLinkTarget(fds.filePath(fd)).startsWith(path)) return true;
    return false;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

// Runs what, then paints the window at once, as the next frame would.
template <typename F>
Timing Timed(QWidget* window, F what) {
    QElapsedTimer wall;
    const double cpu = CpuMs();
    wall.start();
    what();
    if (window) window->repaint();
    return {static_cast<double>(wall.nsecsElapsed()) / 1e6, CpuMs() - cpu};
}

void Report(const char* what, std::vector<Timing> t, double target) {
    std::sort(t.begin(), t.end(), [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
    const Timing& median = t[t.size() / 2];
    std::printf("%-34s median %7.1f ms wall %7.1f ms CPU, worst %7.1f ms wall (target %.0f ms)\n",
                what, median.wall, median.cpu, t.back().wall, target);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int entries = argc > 2 ? std::max(1, std::atoi(argv[2])) : journal::bench::kEntries;

    const QString folder = home.path() + QStringLiteral("/ovlanta");
    const QString file = folder + QStringLiteral("/journal.sqlite");
    QDir().mkpath(folder);
    std::printf("making a journal of %d entries…\n", entries);
    if (!journal::bench::FillJournal(file.toStdString(), entries)) {
        std::fprintf(stderr, "could not make the journal at %s\n", qPrintable(file));
        return 2;
    }
    const sqlite3_int64 heapBefore = sqlite3_memory_used();

    test::TempDeck deck;
    std::vector<Timing> opens;
    std::vector<Timing> keys;
    double rssGrowth = 0;
    bool untouched = true;
    for (int run = 0; run < runs; ++run) {
        test::Program program;
        Tmainw& w = program.W();
        // Start-up has not opened the journal nor made SQLite allocate (the
        // first run only: later ones follow a journal opened and closed).
        untouched = untouched && !FileOpen(file) &&
                    w.findChild<JournalMenu*>()->Window() == nullptr &&
                    (run > 0 || sqlite3_memory_used() == heapBefore);
        QApplication::processEvents();
        const double rss = StatusMb("VmRSS:");
        opens.push_back(Timed(nullptr, [&] {
            test::MenuItem(w, "NJournal")->trigger();
            w.findChild<JournalMenu*>()->Window()->repaint();
        }));
        JournalWindow* j = w.findChild<JournalMenu*>()->Window();
        if (!QTest::qWaitForWindowExposed(j)) {
            std::fprintf(stderr, "the journal window never showed\n");
            return 2;
        }
        QApplication::processEvents();
        if (run == 0) {
            rssGrowth = StatusMb("VmRSS:") - rss;
            const auto* model = qobject_cast<const JournalListModel*>(
                j->findChild<QTableView*>(QStringLiteral("entries"))->model());
            std::printf("list shows %d of %lld rows\n", model->rowCount(),
                        static_cast<long long>(model->Total()));
        }
        // A card's name typed key by key, then a question's words.
        auto* search = j->findChild<QLineEdit*>(QStringLiteral("search"));
        const auto* model = qobject_cast<const JournalListModel*>(
            j->findChild<QTableView*>(QStringLiteral("entries"))->model());
        for (const QString& text : {QStringLiteral("баш"), QStringLiteral("номер 4321")}) {
            search->clear();
            for (const QChar c : text) {
                keys.push_back(Timed(j, [&] { test::Type(search, QString(c)); }));
                if (run == 0)
                    std::printf("  «%s»: %.1f ms wall, %lld matching\n", qPrintable(search->text()),
                                keys.back().wall, static_cast<long long>(model->Total()));
            }
        }
        search->clear();
    }
    std::printf("start-up left the journal alone: %s\n", untouched ? "yes" : "NO");
    Report("«Дневник…» until the list shows", opens, 150);
    Report("a key of a search until it shows", keys, 30);
    std::printf("%-34s %7.1f MB (target under 30 MB)\n", "memory the window adds (RSS)", rssGrowth);
    return untouched ? 0 : 1;
}
