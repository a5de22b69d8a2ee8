// The journal window on a big journal (100,000 entries of 22 cards and 1,000
// photos unless told otherwise), on the real main window (offscreen unless a
// platform is set). Prints, in wall and CPU time:
//  - «Дневник…» until the list is painted, in this process (the first open
//    here comes after the journal was read to make or check it; the open as
//    a user meets it, in a new process on a real X server, is timed by
//    scripts/bench-journal.sh);
//  - each key of a search until the list answers and is painted, and the
//    slowest keys by their text;
//  - «Статистика» for a year: the period «Год» chosen until the window is
//    painted, and each month of that year turned to on its calendar;
//  - a photo added to an entry as «Добавить фото…» adds it, until its small
//    picture shows: the time apart from SQLite's file syncs, and the syncs;
//  - the resident memory the window adds.
// Before that it checks that start-up left the journal alone: no SQLite
// allocation and no open journal file. Run it on an idle machine for figures
// worth comparing.
//   usage: ovlanta_journal_window_bench [runs [entries [photos]]]
//   OVLANTA_BENCH_CACHE: a folder to keep the journal in between runs (it
//   takes minutes to make); without it the journal is made in a temporary one.
#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/timed_sync.h"
#include "journal_cache.h"
#include "process_figures.h"
#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/test_deck.h"
#include "ui/journal/journal_entry_view.h"
#include "ui/journal/journal_list_model.h"
#include "ui/journal/journal_menu.h"
#include "ui/journal/journal_window.h"
#include "ui/journal/photo_strip.h"
#include "ui/journal/stats_window.h"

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
    double sync = 0;  // of the wall time, in SQLite's file syncs
};

// Runs what, then paints the window at once, as the next frame would.
template <typename F>
Timing Timed(QWidget* window, F what) {
    QElapsedTimer wall;
    const double cpu = CpuMs();
    const double sync = journal::bench::SyncMs();
    wall.start();
    what();
    if (window) window->repaint();
    return {static_cast<double>(wall.nsecsElapsed()) / 1e6, CpuMs() - cpu,
            journal::bench::SyncMs() - sync};
}

Timing Median(std::vector<Timing> t) {
    std::sort(t.begin(), t.end(), [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
    return t[t.size() / 2];
}

double Worst(const std::vector<Timing>& t) {
    double worst = 0;
    for (const Timing& one : t) worst = std::max(worst, one.wall);
    return worst;
}

void Report(const char* what, const std::vector<Timing>& t, double target) {
    const Timing median = Median(t);
    std::printf("%-40s median %7.1f ms wall %7.1f ms CPU, worst %7.1f ms wall (target %.0f ms)\n",
                what, median.wall, median.cpu, Worst(t), target);
}

// A search key: the field's text once it was typed, and its times in each run.
struct Key {
    QString text;
    std::int64_t matching = 0;
    std::vector<Timing> runs;
};

// The keys slowest at their worst, with their median, so that a slow one
// can be typed again.
void ReportSlowest(std::vector<Key> keys, std::size_t shown, double target) {
    std::sort(keys.begin(), keys.end(),
              [](const Key& a, const Key& b) { return Worst(a.runs) > Worst(b.runs); });
    std::printf("slowest keys of the search, over %zu runs (target %.0f ms):\n",
                keys.empty() ? 0 : keys.front().runs.size(), target);
    for (std::size_t k = 0; k < std::min(shown, keys.size()); ++k) {
        const std::vector<Timing>& runs = keys[k].runs;
        const Timing median = Median(runs);
        // The worst run's CPU time tells work from waiting for the processor.
        const Timing worst =
            *std::max_element(runs.begin(), runs.end(),
                              [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
        std::printf(
            "  %s median %7.1f ms wall %7.1f ms CPU, worst %7.1f ms wall %7.1f ms CPU, %lld "
            "matching\n",
            qPrintable(QStringLiteral("«%1»").arg(keys[k].text).leftJustified(14)), median.wall,
            median.cpu, worst.wall, worst.cpu, static_cast<long long>(keys[k].matching));
    }
}

JournalWindow* Open(Tmainw& w) {
    test::MenuItem(w, "NJournal")->trigger();
    JournalWindow* j = w.findChild<JournalMenu*>()->Window();
    if (!j || !QTest::qWaitForWindowExposed(j)) {
        std::fprintf(stderr, "the journal window never showed\n");
        std::exit(2);
    }
    QApplication::processEvents();
    return j;
}

// «Статистика»: the period «Год» chosen (from «30 дней», runs times), then
// each month of the year turned to on the calendar.
void TimeStatistics(JournalWindow* j, int runs) {
    j->findChild<QPushButton*>(QStringLiteral("statistics"))->click();
    auto* stats = j->findChild<StatsWindow*>(QStringLiteral("statsWindow"));
    if (!stats || !QTest::qWaitForWindowExposed(stats)) {
        std::fprintf(stderr, "the statistics window never showed\n");
        std::exit(2);
    }
    auto* period = stats->findChild<QComboBox*>(QStringLiteral("statsPeriod"));
    auto* calendar = stats->findChild<QCalendarWidget*>(QStringLiteral("statsCalendar"));
    const int year = period->findText(QStringLiteral("Год"));
    const int month = period->findText(QStringLiteral("30 дней"));
    std::vector<Timing> years;
    for (int run = 0; run < runs; ++run) {
        period->setCurrentIndex(month);
        years.push_back(Timed(stats, [&] { period->setCurrentIndex(year); }));
    }
    std::vector<Timing> months;
    const int shownYear = calendar->yearShown();
    double all = 0;
    for (int m = 1; m <= 12; ++m) {
        months.push_back(Timed(stats, [&] { calendar->setCurrentPage(shownYear, m); }));
        all += months.back().wall;
    }
    std::printf("statistics: %s\n",
                qPrintable(stats->findChild<QLabel*>(QStringLiteral("statsTotal"))->text()));
    Report("«Статистика», period «Год»", years, 50);
    Report("«Статистика», a month of the calendar", months, 50);
    std::printf("%-40s %7.1f ms wall for all 12 months of %d\n",
                "«Статистика», the year's calendar", all, shownYear);
    std::printf("%-40s %7.1f ms wall (target 50 ms)\n", "«Год» and one month, as first shown",
                Median(years).wall + Median(months).wall);
    stats->close();
}

// Each photo file added to the entry on view as «Добавить фото…» does, until
// the strip shows it; then taken off again through the window's journal.
void TimePhotoSaves(test::Program& program, JournalWindow* j, const QStringList& files, int runs) {
    JournalMenu* menu = program.W().findChild<JournalMenu*>();
    auto* view = j->findChild<JournalEntryView*>();
    auto* strip = j->findChild<PhotoStrip*>(QStringLiteral("entryPhotos"));
    std::shared_ptr<journal::Store> store = menu->Store(false);
    if (!view || !view->Entry() || !strip || !store) std::exit(2);
    const std::int64_t entry = view->Entry()->id;
    for (const QString& path : files) {
        std::vector<Timing> saves;
        for (int run = 0; run < runs; ++run) {
            const int before = strip->Count();
            QSignalSpy finished(strip, &PhotoStrip::Finished);
            saves.push_back(Timed(j, [&] {
                strip->AddFile(path);
                if (finished.count() == 0 && !finished.wait(60000))
                    std::fprintf(stderr, "no end of adding within a minute\n");
            }));
            if (strip->Count() != before + 1) {
                for (const test::SeenBox& box : program.TakeBoxes())
                    std::fprintf(stderr, "%s\n%s\n", qPrintable(box.text),
                                 qPrintable(box.informativeText));
                std::fprintf(
                    stderr, "the photo %s was not added to entry %lld (%d, then %d): %s\n",
                    qPrintable(path), static_cast<long long>(entry), before, strip->Count(),
                    qPrintable(strip->findChild<QLabel*>(QStringLiteral("photoStatus"))->text()));
                std::exit(2);
            }
            auto kept = store->Photos(entry);
            if (!kept || kept->empty() || !store->RemovePhoto(kept->back().id)) std::exit(2);
            // The window takes the change in as it takes any, here rather
            // than in the next timing.
            QApplication::processEvents();
            if (strip->Count() != before) {
                std::fprintf(stderr, "the strip still shows the photo taken away\n");
                std::exit(2);
            }
        }
        const Timing median = Median(saves);
        std::printf(
            "photo %-34s median %7.1f ms without syncs + %6.1f ms syncs = %7.1f ms, worst "
            "%7.1f ms (target 100 ms + syncs)\n",
            qPrintable(QFileInfo(path).fileName() +
                       QStringLiteral(" (%1 KB)").arg(QFileInfo(path).size() / 1024)),
            median.wall - median.sync, median.sync, median.wall, Worst(saves));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!journal::bench::TimeSyncs()) {
        std::fprintf(stderr, "could not time SQLite's syncs\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // in order with the messages on stderr
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int entries = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    const int photos = argc > 3 ? std::max(0, std::atoi(argv[3])) : 1000;

    QTemporaryDir temporary;
    const QString folder = qEnvironmentVariableIsEmpty("OVLANTA_BENCH_CACHE")
                               ? temporary.path()
                               : qEnvironmentVariable("OVLANTA_BENCH_CACHE");
    const bench::JournalCache cache = bench::MakeJournalCache(folder, entries, photos);
    if (cache.dataHome.isEmpty()) return 2;
    qputenv("XDG_DATA_HOME", cache.dataHome.toUtf8());
    const QString file = cache.journal;
    const sqlite3_int64 heapBefore = sqlite3_memory_used();

    test::TempDeck deck;
    std::vector<Timing> opens;
    std::vector<Timing> allKeys;
    std::vector<Key> keys;  // in the order typed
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
        std::size_t key = 0;
        for (const QString& text : {QStringLiteral("баш"), QStringLiteral("номер 4321")}) {
            search->clear();
            for (const QChar c : text) {
                const Timing typed = Timed(j, [&] { test::Type(search, QString(c)); });
                allKeys.push_back(typed);
                if (key == keys.size()) keys.push_back({search->text(), model->Total(), {}});
                keys[key++].runs.push_back(typed);
                if (run == 0)
                    std::printf("  «%s»: %.1f ms wall, %lld matching\n", qPrintable(search->text()),
                                typed.wall, static_cast<long long>(model->Total()));
            }
        }
        search->clear();
    }
    std::printf("start-up left the journal alone: %s\n", untouched ? "yes" : "NO");
    std::printf("%-40s %7.1f ms wall %7.1f ms CPU (in this process, drawn %s)\n",
                "«Дневник…» the first time", opens.front().wall, opens.front().cpu,
                qPrintable(QGuiApplication::platformName()));
    Report("«Дневник…» until the list shows", opens, 150);
    Report("a key of a search until it shows", allKeys, 30);
    ReportSlowest(keys, 5, 30);
    std::printf("%-40s %7.1f MB (target under 30 MB)\n", "memory the window adds (RSS)", rssGrowth);

    {
        test::Program program;
        JournalWindow* j = Open(program.W());
        TimeStatistics(j, runs);
        TimePhotoSaves(program, j, cache.photos, runs);
    }
    return untouched ? 0 : 1;
}
