// The journal at the size a keen reader reaches: 10,000 entries of 22 cards,
// each card's text about as long as the sample deck's (~500 bytes of UTF-8
// Russian). Opening with the whole list, searching, counting cards, and one
// save with its fsync; the bare fsync beside it shows what is the disk's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

#include "bench/journal_fill.h"
#include "journal/journal.h"

namespace ovlanta::journal {
namespace {

using bench::FillJournal;
using bench::kEntries;
using bench::MakeEntry;

// The journal, made once per run in a folder on the temporary disk (not a
// tmpfs: the fsync must be real), through backups of 1,000 entries.
class BigJournal {
  public:
    BigJournal() {
        std::string templ =
            (std::filesystem::temp_directory_path() / "ovlanta-journal-bench-XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr) return;
        dir_ = templ;
        path_ = dir_ + "/journal.sqlite";
        ready_ = FillJournal(path_, kEntries);
    }
    ~BigJournal() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool ready() const { return ready_; }
    const std::string& path() const { return path_; }
    const std::string& dir() const { return dir_; }

  private:
    std::string dir_;
    std::string path_;
    bool ready_ = false;
};

BigJournal& Journal() {
    static BigJournal journal;
    return journal;
}

bool Ready(benchmark::State& state) {
    if (Journal().ready()) return true;
    state.SkipWithError("could not make the journal");
    return false;
}

// Heap bytes in use now. Resident size would hide the growth: the heap
// keeps what earlier iterations freed.
double HeapMb() {
    return static_cast<double>(mallinfo2().uordblks) / 1048576.0;
}

void BM_JournalOpenAndList(benchmark::State& state) {
    if (!Ready(state)) return;
    std::size_t rows = 0;
    for (auto _ : state) {
        Result<Store> store = Store::Open(Journal().path(), false);
        Result<std::vector<Summary>> list = store->Query({});
        rows = list->size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
    // What holding the open journal and its whole list costs in memory.
    const double before = HeapMb();
    {
        Result<Store> store = Store::Open(Journal().path(), false);
        Result<std::vector<Summary>> list = store->Query({});
        state.counters["heap_growth_MB"] = HeapMb() - before;
    }
    std::error_code ec;
    state.counters["file_MB"] =
        static_cast<double>(std::filesystem::file_size(Journal().path(), ec)) / 1048576.0;
}
BENCHMARK(BM_JournalOpenAndList)->Unit(benchmark::kMillisecond);

void BM_JournalSearch(benchmark::State& state) {
    if (!Ready(state)) return;
    Result<Store> store = Store::Open(Journal().path(), false);
    // 0: a card's name typed in part (in about every entry); 1: a word of
    // one question; 2: two words that are in every reading.
    const char* const kTexts[] = {"баш", "номер 4321", "судьба путь"};
    Filter filter;
    filter.text = kTexts[state.range(0)];
    std::size_t rows = 0;
    for (auto _ : state) {
        Result<std::vector<Summary>> list = store->Query(filter);
        rows = list->size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetLabel(filter.text);
}
BENCHMARK(BM_JournalSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_JournalFilterByCard(benchmark::State& state) {
    if (!Ready(state)) return;
    Result<Store> store = Store::Open(Journal().path(), false);
    Filter filter;
    filter.card = 16;
    filter.spreadType = 9;
    for (auto _ : state) {
        Result<std::vector<Summary>> list = store->Query(filter);
        benchmark::DoNotOptimize(list->size());
    }
}
BENCHMARK(BM_JournalFilterByCard)->Unit(benchmark::kMillisecond);

void BM_JournalCardCounts(benchmark::State& state) {
    if (!Ready(state)) return;
    Result<Store> store = Store::Open(Journal().path(), false);
    for (auto _ : state) benchmark::DoNotOptimize(store->CardCounts({})->front());
}
BENCHMARK(BM_JournalCardCounts)->Unit(benchmark::kMillisecond);

// «Статистика» for «Год»: the last 365 days of the journal, and one month
// of its calendar.
void BM_JournalStatisticsYear(benchmark::State& state) {
    if (!Ready(state)) return;
    Result<Store> store = Store::Open(Journal().path(), false);
    Filter year;
    year.toUnix = 1'600'000'000 + std::int64_t{kEntries} * 3600;
    year.fromUnix = year.toUnix - 365 * 86400;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->Statistics(year)->entries);
        benchmark::DoNotOptimize(store->DayCounts({}, 2020, 10)->size());
    }
}
BENCHMARK(BM_JournalStatisticsYear)->Unit(benchmark::kMillisecond);

void BM_JournalSave(benchmark::State& state) {
    if (!Ready(state)) return;
    Result<Store> store = Store::Open(Journal().path(), false);
    std::mt19937 random(7);
    int n = kEntries;
    for (auto _ : state) {
        state.PauseTiming();
        Entry e = MakeEntry(random, n++);
        state.ResumeTiming();
        if (!store->Save(e)) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_JournalSave)->Unit(benchmark::kMillisecond)->Iterations(50);

// What the disk alone costs a save: one entry's bytes written and fsynced.
void BM_FsyncAlone(benchmark::State& state) {
    if (!Ready(state)) return;
    const std::string file = Journal().dir() + "/fsync-probe";
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string bytes(24 * 1024, 'x');
    for (auto _ : state) {
        if (write(fd, bytes.data(), bytes.size()) < 0) state.SkipWithError("write failed");
        fsync(fd);
    }
    close(fd);
    unlink(file.c_str());
}
BENCHMARK(BM_FsyncAlone)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace ovlanta::journal
