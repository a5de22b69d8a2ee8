#pragma once
// Shared pieces of the engine tests: a recording CardView, a temporary working
// directory, a deterministic clock and the spread invariants.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/card_view.h"
#include "engine/spread_state.h"

namespace ovlanta::test {

struct ViewCall {
    enum Kind { Place, Large, Clear, Reading, Start, Stop, Check, Message } kind;
    int number = 0;    // place or spread type
    std::string text;  // file, reading or message text
    std::string caption;
    bool flag = false;  // enable / check
    int card = 0;       // the card a picture shows, 0 for a back
    bool operator==(const ViewCall&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ViewCall& c);

// Records every call in order and keeps what the window would show. Picture
// calls whose file satisfies failOn throw PictureError and change nothing shown.
class RecordingView : public CardView {
  public:
    void ShowPlacePicture(int place, int card, const std::string& file) override;
    void ShowLargePicture(int card, const std::string& file) override;
    void ClearReading() override;
    void PrependReading(const std::string& front) override;
    void EnableStart(bool enabled) override;
    void EnableStop(bool enabled) override;
    void CheckSpreadType(int code, bool checked) override;
    void Message(const std::string& text, const std::string& caption,
                 const std::string& file) override;

    std::vector<ViewCall> calls;
    std::function<bool(const std::string&)> failOn;
    std::string places[kCardCount + 1];
    std::string large;
    std::string reading;  // every front put before the previous ones
    bool startEnabled = false;
    bool stopEnabled = false;
    bool checked[10] = {};
    int messages = 0;
    std::string messageFile;  // the file the last message named
};

// Runs each test in a fresh temporary directory as the working directory.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::string dir_;

  private:
    std::string oldCwd_;
};

// Writes bytes to a relative path, creating its folders.
void WriteFile(const std::string& path, std::string_view bytes);

// A clock whose readings change at every call and repeat after ResetTestClock.
std::uint64_t TestClock();
void ResetTestClock(std::uint64_t start = 0);
// Readings since the last reset.
std::uint64_t TestClockReadings();

// Cards in CardDrawn are the non-zero FixedCards, as many places as cards,
// every card pinned at most once. Empty when they hold, else what is wrong.
std::string InvariantViolation(const SpreadState& s);

// Everything a reset clears is clear (the spread type is not a reset's).
void ExpectSpreadCleared(const SpreadState& s);

int CountOf(const CardBytes& bytes);

// Number of non-overlapping occurrences of what in text.
std::size_t Occurrences(std::string_view text, std::string_view what);

}  // namespace ovlanta::test
