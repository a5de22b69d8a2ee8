/*
 * Implements the engine tests' shared helpers: RecordingView appends a ViewCall for each CardView
 * call and then updates the state it mirrors, TempDirTest moves each test into a fresh mkdtemp
 * folder and back, and a counter-driven clock gives repeatable readings. InvariantViolation
 * cross-checks FixedCards, CardDrawn and SlotTaken of a SpreadState, using CountOf for the
 * tallies. The clock's counter and start are globals shared by TestClock, ResetTestClock and
 * TestClockReadings, so a test resets before it counts.
 */
#include "tests/engine/test_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace ovlanta::test {

std::ostream& operator<<(std::ostream& os, const ViewCall& c) {
    // Indexed by ViewCall::Kind, so the order of these names must match the enum's declaration
    // order.
    static const char* const names[] = {"Place", "Large", "Clear", "Reading",
                                        "Start", "Stop",  "Check", "Message"};
    return os << names[c.kind] << '(' << c.number << ", \"" << c.text << "\", \"" << c.caption
              << "\", " << c.flag << ", card " << c.card << ')';
}

void RecordingView::ShowPlacePicture(int place, int card, const std::string& file) {
    // The call is recorded before the failOn check, so a failing picture still shows in calls
    // while places keeps its previous file.
    calls.push_back({ViewCall::Place, place, file, {}, false, card});
    if (failOn && failOn(file))
        throw PictureError(file, "cannot load " + file, PictureFault::NotFound);
    places[place] = file;
}

void RecordingView::ShowLargePicture(int card, const std::string& file) {
    calls.push_back({ViewCall::Large, 0, file, {}, false, card});
    // As with places, a failed load leaves large unchanged but the call stays recorded.
    if (failOn && failOn(file))
        throw PictureError(file, "cannot load " + file, PictureFault::NotFound);
    large = file;
}

void RecordingView::ClearReading() {
    calls.push_back({ViewCall::Clear, 0, {}, {}, false});
    reading.clear();
}

void RecordingView::PrependReading(const std::string& front) {
    calls.push_back({ViewCall::Reading, 0, front, {}, false});
    // Inserting at position 0 puts the newest front first: prepending "b" and then "a" to an empty
    // reading gives "ab".
    reading.insert(0, front);
}

void RecordingView::EnableStart(bool enabled) {
    calls.push_back({ViewCall::Start, 0, {}, {}, enabled});
    startEnabled = enabled;
}

void RecordingView::EnableStop(bool enabled) {
    calls.push_back({ViewCall::Stop, 0, {}, {}, enabled});
    stopEnabled = enabled;
}

void RecordingView::CheckSpreadType(int code, bool on) {
    calls.push_back({ViewCall::Check, code, {}, {}, on});
    checked[code] = on;
}

void RecordingView::Message(const std::string& text, const std::string& caption,
                            const std::string& file) {
    // The file is not part of the recorded ViewCall; only the last one is kept, while messages
    // counts every call.
    calls.push_back({ViewCall::Message, 0, text, caption, false});
    messageFile = file;
    ++messages;
}

void TempDirTest::SetUp() {
    char cwd[4096];
    // The old working directory is saved so TearDown can return to it; a fatal ASSERT here skips
    // the test body.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    std::string tmpl = (std::filesystem::temp_directory_path() / "ovlanta-engine-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so tmpl then holds the name of the folder it
    // made.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
}

void TempDirTest::TearDown() {
    // Leaving the folder before removing it keeps the working directory valid; remove_all reports
    // errors through ec instead of throwing.
    EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void WriteFile(const std::string& path, std::string_view bytes) {
    const std::filesystem::path p(path);
    // A bare file name has no parent path, so no folders are made for it.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a failed open or short write fails the test with the path as its
    // message.
    ASSERT_TRUE(out.good()) << path;
}

namespace {
std::atomic<std::uint64_t> clockTicks{0};
std::atomic<std::uint64_t> clockStart{0};
}  // namespace

std::uint64_t TestClock() {
    // splitmix64 of a counter: every reading differs, and a reset replays them.
    std::uint64_t z = clockTicks.fetch_add(1, std::memory_order_relaxed) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void ResetTestClock(std::uint64_t start) {
    // Setting both to start drops TestClockReadings to zero and makes the next TestClock repeat
    // the readings that followed start before.
    clockTicks.store(start, std::memory_order_relaxed);
    clockStart.store(start, std::memory_order_relaxed);
}

std::uint64_t TestClockReadings() {
    return clockTicks.load(std::memory_order_relaxed) - clockStart.load(std::memory_order_relaxed);
}

int CountOf(const CardBytes& bytes) {
    int n = 0;
    // Index 0 is skipped; each position from 1 to kCardCount counts once when its byte is
    // non-zero, whatever the value.
    for (int i = 1; i <= kCardCount; ++i) n += bytes[i] != 0;
    return n;
}

std::string InvariantViolation(const SpreadState& s) {
    // pinnedAt[card] holds the place pinning each card, 0 meaning none, so places are numbered
    // from 1.
    int pinnedAt[kCardCount + 1] = {};
    for (int p = 1; p <= kCardCount; ++p) {
        const int card = s.FixedCards[p];
        if (card == 0) continue;
        if (card > kCardCount) return "FixedCards holds " + std::to_string(card);
        // Card 3 at places 2 and 5 returns "card 3 pinned twice" on reaching place 5.
        if (pinnedAt[card] != 0) return "card " + std::to_string(card) + " pinned twice";
        pinnedAt[card] = p;
    }
    for (int c = 1; c <= kCardCount; ++c) {
        // A card must be both drawn and pinned, or neither; the first card breaking this is named.
        if ((s.CardDrawn[c] != 0) != (pinnedAt[c] != 0)) {
            return "card " + std::to_string(c) +
                   (s.CardDrawn[c] ? " drawn but not pinned" : " pinned but not drawn");
        }
    }
    // Taken places and drawn cards must match in number: 3 places for 2 cards returns "3 places
    // for 2 cards".
    if (CountOf(s.SlotTaken) != CountOf(s.CardDrawn)) {
        return std::to_string(CountOf(s.SlotTaken)) + " places for " +
               std::to_string(CountOf(s.CardDrawn)) + " cards";
    }
    return {};
}

std::size_t Occurrences(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    // Searching again from the end of each match keeps counts non-overlapping: "aa" in "aaaa"
    // counts 2, not 3.
    for (auto pos = text.find(what); pos != std::string_view::npos;
         pos = text.find(what, pos + what.size()))
        ++n;
    return n;
}

void ExpectSpreadCleared(const SpreadState& s) {
    const CardBytes zero{};
    EXPECT_EQ(s.Arrangement, zero);
    EXPECT_EQ(s.CardDrawn, zero);
    EXPECT_EQ(s.SlotTaken, zero);
    EXPECT_EQ(s.FixedCards, zero);
    EXPECT_EQ(s.DrawCount, 0);
    EXPECT_EQ(s.ReseedCounter, 0);
    EXPECT_EQ(s.DeckShown, 0);
    EXPECT_FALSE(s.ArrangementReady);
    EXPECT_TRUE(s.ReadingText.empty());
    EXPECT_TRUE(s.ReadingHistory.empty());
}

}  // namespace ovlanta::test
