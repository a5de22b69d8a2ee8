// The draw's own cost beyond the pause: stopping the worker, choosing card and
// place, reading a typical text file and building the reading.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "deckformat/text_file.h"
#include "engine/shuffle_worker.h"
#include "engine/spread.h"

namespace ovlanta {
namespace {

class NullView : public CardView {
  public:
    void ShowPlacePicture(int, int, const std::string&) override {}
    void ShowLargePicture(int, const std::string&) override {}
    void ClearReading() override {}
    void PrependReading(const std::string&) override {}
    void EnableStart(bool) override {}
    void EnableStop(bool) override {}
    void CheckSpreadType(int, bool) override {}
    void Message(const std::string&, const std::string&, const std::string&) override {}
};

// A deck folder with ~1 KB Windows-1251 texts for every card and type, made the
// working directory for the benchmark's lifetime.
class DeckDir {
  public:
    DeckDir() {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) old_ = cwd;
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "ovlanta-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return;
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ + "/text");
        // "Карта " in Windows-1251, repeated into lines of about 70 bytes.
        const std::string word = "\xCA\xE0\xF0\xF2\xE0 ";
        for (int n = 1; n <= kCardCount; ++n) {
            for (int t = 5; t <= 9; ++t) {
                std::ofstream f(
                    dir_ + "/text/txt_" + std::to_string(n) + "_" + std::to_string(t) + ".txt",
                    std::ios::binary);
                std::string text;
                while (text.size() < 1024) {
                    for (int w = 0; w < 11; ++w) text += word;
                    text += std::to_string(n) + "\r\n";
                }
                f << text;
            }
        }
        if (chdir(dir_.c_str()) != 0) dir_.clear();
    }
    ~DeckDir() {
        if (!old_.empty() && chdir(old_.c_str()) != 0) return;
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return !dir_.empty(); }

  private:
    std::string old_, dir_;
};

// range(0): spread type; range(1): 1 when the worker is still shuffling as
// Stop comes (the real case), 0 when it was already stopped, leaving the
// draw's own work without the hand-over from the other thread.
void BM_Draw(benchmark::State& state) {
    DeckDir deck;
    if (!deck.ok()) {
        state.SkipWithError("cannot make the deck folder");
        return;
    }
    NullView view;
    Spread spread(view, std::chrono::milliseconds(0));
    spread.Create();
    spread.Activate();
    spread.SelectSpreadType(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        if (spread.State().DrawCount == kCardCount) spread.Reset();
        spread.Start();
        // As with a user: the worker is up and shuffling when Stop comes.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        if (state.range(1) == 0) StopWorker(spread.State());
        state.ResumeTiming();
        spread.Stop();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Draw)->Args({5, 1})->Args({9, 1})->Args({5, 0})->Args({9, 0})->Unit(
    benchmark::kMicrosecond);

void BM_ReadTextLines(benchmark::State& state) {
    DeckDir deck;
    if (!deck.ok()) {
        state.SkipWithError("cannot make the deck folder");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ReadTextLines("text\\txt_7_5.txt"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadTextLines)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ovlanta
