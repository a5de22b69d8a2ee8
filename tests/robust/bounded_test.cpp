// Valid files that are simply too big, against the real window: every
// command gives the window back quickly and memory stays bounded. Each row
// puts one kind of oversized file under every name of a kind, runs one
// command and checks the report, the time it took and the peak memory.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "deckformat/card_files.h"
#include "deckformat/deck_limits.h"
#include "deckformat/text_file.h"
#include "engine/reading.h"
#include "media/jpeg_decode.h"
#include "tests/harness/temp_deck.h"
#include "tests/harness/window_harness.h"
#include "tools/jpeg_scan_bomb.h"
#include "ui/kit/app_info.h"
#include "ui/main/Main.h"
#include "ui/reading/memo_text.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OVLANTA_SANITIZED 1
#else
#define OVLANTA_SANITIZED 0
#endif

namespace ovlanta::robust {

using test::TempDeck;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Wide: the goal is half a second on an idle machine; the tests share two
// loaded cores, and sanitizers make everything several times slower.
constexpr auto kTimeBound = std::chrono::seconds(OVLANTA_SANITIZED ? 15 : 2);
constexpr long kPeakGrowthBoundKb = 150 * 1024;

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.starts_with(key)) return std::stol(line.substr(key.size()));
    return -1;
}

// Time and peak resident memory of one command.
struct Cost {
    Clock::duration time{};
    std::chrono::nanoseconds cpu{};  // of every thread of the process
    long peakGrowthKb = 0;
};

std::chrono::nanoseconds CpuTime() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

Cost Measure(const std::function<void()>& command) {
    // Resets the peak to the present resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKb("VmRSS");
    const auto start = Clock::now();
    const auto cpuStart = CpuTime();
    command();
    Cost cost;
    cost.time = Clock::now() - start;
    cost.cpu = CpuTime() - cpuStart;
    cost.peakGrowthKb = StatusKb("VmHWM") - before;
    return cost;
}

// byCpu: the bound is on the CPU time, which two loaded cores do not stretch.
void ExpectBounded(const Cost& cost, const std::string& what, bool byCpu = false) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(cost.time).count();
    const auto cpuMs = std::chrono::duration_cast<std::chrono::milliseconds>(cost.cpu).count();
    std::cout << "[ cost     ] " << what << ": " << ms << " ms (" << cpuMs << " ms CPU), peak +"
              << cost.peakGrowthKb / 1024 << " MB\n";
    if (byCpu) {
        EXPECT_LT(cost.cpu, kTimeBound) << what;
    } else {
        EXPECT_LT(cost.time, kTimeBound) << what;
    }
    if (!OVLANTA_SANITIZED) {
        EXPECT_LT(cost.peakGrowthKb, kPeakGrowthBoundKb) << what;
    }
}

// Puts the same bytes under each name, through hard links to one file.
void PutEverywhere(const TempDeck& deck, const std::vector<std::string>& names,
                   const std::function<void(const fs::path&)>& make) {
    const fs::path shared = deck.Root() / "shared.bin";
    make(shared);
    for (const std::string& name : names) {
        deck.Remove(name);
        fs::create_hard_link(shared, deck.PathOf(name));
    }
}

std::function<void(const fs::path&)> Contents(Bytes bytes) {
    return [bytes = std::move(bytes)](const fs::path& path) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    };
}

// `head`, then zeros up to `size` bytes, without writing them: a sparse file.
std::function<void(const fs::path&)> Sparse(std::string head, std::uintmax_t size) {
    return [head = std::move(head), size](const fs::path& path) {
        std::ofstream(path, std::ios::binary) << head;
        fs::resize_file(path, size);
    };
}

std::vector<std::string> SmallFaces() {
    std::vector<std::string> names;
    for (int card = 1; card <= kCardCount; ++card) names.push_back(SmallFaceName(card));
    return names;
}

std::vector<std::string> Texts(int type) {
    std::vector<std::string> names;
    for (int card = 1; card <= kCardCount; ++card)
        names.push_back(TextFileName(kTextPrefix, card, type));
    return names;
}

Bytes HugeBaseline() {
    return TempDeck::Jpeg(8192, 8192, 0x336699);
}

enum class Command { StartUp, Draw, Reset, ShowDeck };
enum class Outcome { TooLargePicture, OpenFailed, Normal };

struct Row {
    const char* name;
    std::vector<std::string> files;
    std::function<void(const fs::path&)> make;
    int spreadType;
    Command command;
    Outcome outcome;
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

std::vector<Row> Rows() {
    using C = Command;
    using O = Outcome;
    const std::vector<std::string> smallBack{std::string(kSmallBackFile)};
    // Made when a row runs, not when the tests are listed.
    const auto lazy = [](Bytes (*make)()) {
        return [make](const fs::path& path) { Contents(make())(path); };
    };
    // 8192 x 8192: refused by its size before any scan is read.
    const auto bigBomb = lazy([] { return JpegScanBomb(8192, 8192, 10000); });
    // Within the size limit: refused after the allowed number of scans.
    const auto scanBomb = lazy([] { return JpegScanBomb(512, 512, 10000); });
    const auto hugeBaseline = lazy([] { return HugeBaseline(); });
    const auto manyLines = [](const fs::path& path) {
        std::ofstream file(path, std::ios::binary);
        for (int i = 0; i < 5'000'000; ++i) file << "ab\r\n";
    };
    return {
        {"scan bomb 8192 as small faces", SmallFaces(), bigBomb, 9, C::Draw, O::TooLargePicture},
        {"scan bomb 512 as small faces", SmallFaces(), scanBomb, 9, C::Draw, O::TooLargePicture},
        {"scan bomb as small faces, deck shown", SmallFaces(), scanBomb, 9, C::ShowDeck,
         O::TooLargePicture},
        {"8192 baseline as small back at start-up", smallBack, hugeBaseline, 9, C::StartUp,
         O::TooLargePicture},
        {"8192 baseline as small back at reset", smallBack, hugeBaseline, 9, C::Reset,
         O::TooLargePicture},
        {"8192 baseline as small faces", SmallFaces(), hugeBaseline, 9, C::Draw,
         O::TooLargePicture},
        {"500 MB sparse type 9 text", Texts(9), Sparse("", 500u << 20), 9, C::Draw, O::OpenFailed},
        {"short line then 1 GiB of zeros as type 9 text", Texts(9),
         Sparse("first line\r\n", (1u << 30) + 12), 9, C::Draw, O::Normal},
        {"5 million short lines as type 5 text", Texts(5), manyLines, 5, C::Draw, O::OpenFailed},
        {"one line over the byte limit as type 5 text", Texts(5),
         Sparse(std::string(kMaxTextBytes + 1, 'x'), kMaxTextBytes + 1), 5, C::Draw, O::OpenFailed},
    };
}

class Oversized : public ::testing::TestWithParam<Row> {};

TEST_P(Oversized, CommandReturnsQuicklyWithinMemory) {
    const Row& row = GetParam();
    TempDeck deck;
    std::unique_ptr<test::Program> program;
    const auto startUp = [&] { program = std::make_unique<test::Program>(); };
    std::vector<test::SeenBox> boxes;
    Cost cost;
    if (row.command == Command::StartUp) {
        PutEverywhere(deck, row.files, row.make);
        cost = Measure(startUp);
        ASSERT_TRUE(program->Started());
        boxes = program->TakeBoxes();
    } else {
        // Started with good files; the command meets the big ones.
        startUp();
        EXPECT_TRUE(program->TakeBoxes().empty());
        PutEverywhere(deck, row.files, row.make);
        program->SpreadType(row.spreadType);
        switch (row.command) {
            case Command::Draw:
                cost = Measure([&] {
                    program->Start();
                    program->Stop();
                });
                break;
            case Command::Reset:
                cost = Measure([&] { program->Reset(); });
                break;
            case Command::ShowDeck:
                cost = Measure([&] { program->ShowDeck(); });
                break;
            case Command::StartUp:
                break;
        }
        boxes = program->TakeBoxes();
    }
    ExpectBounded(cost, row.name);

    Tmainw& w = program->W();
    switch (row.outcome) {
        case Outcome::TooLargePicture:
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
            EXPECT_EQ(boxes[0].title, kAppTitle);
            EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("слишком большой рисунок")))
                << boxes[0].text.toStdString();
            break;
        case Outcome::OpenFailed:
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text.toStdString(), kOpenFailedText);
            EXPECT_EQ(w.SpreadCommands().State().ReadingHistory, "");
            break;
        case Outcome::Normal: {
            EXPECT_TRUE(boxes.empty());
            const std::string& reading = w.SpreadCommands().State().ReadingHistory;
            EXPECT_TRUE(reading.starts_with("Расклад самостоятельный\r\n1.first line\r\n="))
                << reading.substr(0, 80);
            EXPECT_LT(reading.size(), 200u) << "nothing after the first line is taken";
            break;
        }
    }
}

std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    std::string name;
    for (char c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, Oversized, ::testing::ValuesIn(Rows()), RowName);

// Files within every limit that cost the most to read or decode, met by one
// command again and again: no command reads or decodes a file more than once,
// so each is bounded, and the program stays under 200 MB in all.
struct RepeatRow {
    const char* name;
    std::function<void(const TempDeck&)> make;
    Command command;
};

TEST(WithinLimits, CommandsRepeatedOnTheCostliestFiles) {
    const RepeatRow rows[] = {
        {"small back padded to the file limit",
         [](const TempDeck& deck) {
             deck.Write(kSmallBackFile, TempDeck::Jpeg(75, 136, 0x336699));
             fs::resize_file(deck.PathOf(kSmallBackFile), kMaxDeckFileBytes);
         },
         Command::Reset},
        {"faces at the pixel limit with the most scans allowed",
         [](const TempDeck& deck) {
             // At the pixel limit a picture may have 16 scans: one DC scan and 15 more.
             PutEverywhere(deck, SmallFaces(), Contents(JpegScanBomb(600, 1088, 15)));
         },
         Command::ShowDeck},
    };
    for (const RepeatRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempDeck deck;
        row.make(deck);
        std::unique_ptr<test::Program> program;
        long peakKb = 0;  // the most resident at any time, over every command
        const auto measured = [&](const std::function<void()>& command, const std::string& what) {
            const Cost cost = Measure(command);
            ExpectBounded(cost, std::string(row.name) + ", " + what, true);
            peakKb = std::max(peakKb, StatusKb("VmHWM"));
            return cost;
        };
        measured([&] { program = std::make_unique<test::Program>(); }, "start-up");
        ASSERT_TRUE(program->Started());
        for (int again = 1; again <= 3; ++again) {
            const Cost cost = measured(
                [&] {
                    if (row.command == Command::Reset)
                        program->Reset();
                    else
                        program->ShowDeck();
                },
                "command " + std::to_string(again));
            // Nothing is read or decoded again: a repeat costs next to nothing.
            if (again > 1) {
                EXPECT_LT(cost.cpu, std::chrono::milliseconds(OVLANTA_SANITIZED ? 500 : 100));
            }
        }
        EXPECT_TRUE(program->TakeBoxes().empty());
        std::cout << "[ cost     ] " << row.name << ": " << peakKb / 1024
                  << " MB resident at most\n";
        if (!OVLANTA_SANITIZED) {
            EXPECT_LT(peakKb, 200 * 1024);
        }
    }
}

// The worst a deck can do within every limit: each card with its own picture
// of the largest size allowed and a type 5 text at the byte and line limits.
// A whole spread, the deck shown and a reset each stay within the bounds, and
// the memo shows the whole reading exactly.
TEST(WithinLimits, FullSpreadOfTheLargestFilesAllowed) {
    TempDeck deck;
    const unsigned width = 600, height = 1088;
    static_assert(std::uint64_t{600} * 1088 <= kMaxPicturePixels);
    std::string line(kMaxTextBytes / kMaxTextLines - 2, 'a');
    for (std::size_t i = 0; i < line.size(); i += 8) line[i] = ' ';
    std::string text;
    for (std::size_t i = 0; i < kMaxTextLines; ++i) text += line + "\r\n";
    ASSERT_LE(text.size(), kMaxTextBytes);
    for (int card = 1; card <= kCardCount; ++card) {
        const Bytes face = TempDeck::Jpeg(width, height, TempDeck::ColourOf(card));
        deck.Write(SmallFaceName(card), face);
        deck.Write(LargeFaceName(card), face);
        deck.WriteText(TextFileName(kTextPrefix, card, 5), text);
    }
    deck.Write(kSmallBackFile, TempDeck::Jpeg(width, height, TempDeck::ColourOf(0)));
    deck.Write(kLargeBackFile, TempDeck::Jpeg(width, height, TempDeck::ColourOf(0) ^ 0x1F));

    std::unique_ptr<test::Program> program;
    const long startRss = StatusKb("VmRSS");
    ExpectBounded(Measure([&] { program = std::make_unique<test::Program>(); }), "start-up");
    Tmainw& w = program->W();
    program->SpreadType(5);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long spreadStart = StatusKb("VmRSS");
    for (int draw = 1; draw <= kCardCount; ++draw) {
        const Cost cost = Measure([&] {
            program->Start();
            program->Stop();
        });
        EXPECT_LT(cost.time, kTimeBound) << "draw " << draw;
        if (draw == 1 || draw == kCardCount) ExpectBounded(cost, "draw " + std::to_string(draw));
    }
    const long spreadPeak = StatusKb("VmHWM") - spreadStart;
    std::cout << "[ cost     ] whole spread: peak +" << spreadPeak / 1024 << " MB, "
              << StatusKb("VmHWM") / 1024 << " MB resident at most\n";
    if (!OVLANTA_SANITIZED) {
        EXPECT_LT(spreadPeak, kPeakGrowthBoundKb);
    }
    EXPECT_TRUE(program->TakeBoxes().empty());
    EXPECT_FALSE(w.BtnStart->isEnabled()) << "the spread is full";

    const std::string& reading = w.SpreadCommands().State().ReadingHistory;
    EXPECT_GT(reading.size(), kCardCount * (kMaxTextBytes - 4096));
    const QString shown = w.MText->toPlainText(), expected = MemoText(reading);
    qsizetype differ = 0;
    while (differ < std::min(shown.size(), expected.size()) && shown[differ] == expected[differ])
        ++differ;
    EXPECT_TRUE(shown == expected)
        << "the memo shows the whole reading, newest first; it differs from " << differ << ": "
        << shown.mid(differ - 20, 60).toStdString() << " | "
        << expected.mid(differ - 20, 60).toStdString();

    ExpectBounded(Measure([&] { program->ShowDeck(); }), "deck shown");
    ExpectBounded(Measure([&] { program->Reset(); }), "reset");
    EXPECT_TRUE(program->TakeBoxes().empty());
    std::cout << "[ cost     ] resident after start-up " << startRss / 1024 << " MB\n";
}

}  // namespace
}  // namespace ovlanta::robust
