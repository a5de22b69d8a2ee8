// The draw: card and place choice, the reading it builds, the buttons after it.
#include <gtest/gtest.h>

#include <set>

#include "deckformat/card_files.h"
#include "tests/engine/spread_fixture.h"

namespace ovlanta::test {
namespace {

using K = ViewCall;
using SpreadDraw = SpreadTest;

// Builds the entry the reading should hold for one card, before its separator. Title(9) already
// ends in CR LF, so type 9 appends only the number, a dot and the first line, with no line break.
// Other types add CR LF, then number and dot, and end each line with CR LF. For example, Entry(5,
// 3, {"A", "B"}) gives the type 5 title, CR LF, then "3.A\r\nB\r\n".
std::string Entry(int type, int number, const std::vector<std::string>& lines) {
    std::string e = Title(type);
    if (type == 9) return e + std::to_string(number) + "." + (lines.empty() ? "" : lines.front());
    e += "\r\n" + std::to_string(number) + ".";
    for (const auto& l : lines) e += l + "\r\n";
    return e;
}

// Draws every card while the type cycles through 6, 7, 8, 9, 5 (5 + k % 5 for k = 1..5). After
// each draw it checks that card and place are new and that the new entry is prepended, so the
// newest comes first. It also checks that the view gets the place, the reading, the large picture,
// then Stop off and Start on.
TEST_F(SpreadDraw, FullSpreadOfMixedTypes) {
    WriteDeckTexts({5, 6, 7, 8, 9});
    std::set<int> cards, places;
    std::string expectedReading;
    for (int k = 1; k <= kCardCount; ++k) {
        SCOPED_TRACE(k);
        const int type = 5 + k % 5;
        spread->SelectSpreadType(type);
        view->calls.clear();
        spread->Start();
        // Start first disables Start and then enables Stop; nothing else is shown until Stop.
        EXPECT_EQ(TakeCalls(), (std::vector<ViewCall>{{K::Start, 0, {}, {}, false},
                                                      {K::Stop, 0, {}, {}, true}}));
        EXPECT_TRUE(spread->Shuffling());
        spread->Stop();
        EXPECT_FALSE(spread->Shuffling());

        const int v = LastFaceShown();
        const int s = LastPlaceShown();
        ASSERT_TRUE(cards.insert(v).second) << "card drawn twice: " << v;
        ASSERT_TRUE(places.insert(s).second) << "place used twice: " << s;
        const SpreadState& st = spread->State();
        EXPECT_EQ(st.CardDrawn[v], 1);
        EXPECT_EQ(st.SlotTaken[s], 1);
        EXPECT_EQ(InvariantViolation(st), "");
        EXPECT_EQ(st.DrawCount, k);

        // The view receives only the new entry with its separator, while the state holds the whole
        // history.
        const std::string front = Entry(type, k, Utf8Lines(v, type)) + "\r\n" + Rule();
        expectedReading = front + expectedReading;
        EXPECT_EQ(st.ReadingText, expectedReading);
        EXPECT_EQ(st.ReadingHistory, expectedReading);

        std::vector<ViewCall> expected = {{K::Place, s, SmallFaceName(v), {}, false, v},
                                          {K::Reading, 0, front, {}, false},
                                          {K::Large, 0, LargeFaceName(v), {}, false, v},
                                          {K::Stop, 0, {}, {}, false},
                                          {K::Start, 0, {}, {}, true}};
        // On the last card Start is disabled again right after being enabled, so both buttons end
        // off.
        if (k == kCardCount) expected.push_back({K::Start, 0, {}, {}, false});
        EXPECT_EQ(view->calls, expected);
    }
    EXPECT_EQ(cards.size(), 22u);
    EXPECT_EQ(places.size(), 22u);
    EXPECT_FALSE(view->startEnabled);
    EXPECT_FALSE(view->stopEnabled);
    EXPECT_EQ(Occurrences(spread->State().ReadingHistory, Rule()), 22u);
    EXPECT_TRUE(spread->AllCardsDrawn());
    // Start stays refused once the spread is full.
    view->calls.clear();
    spread->Start();
    EXPECT_FALSE(spread->Shuffling());
    EXPECT_TRUE(view->calls.empty());
}

// Two type 7 draws come first, then a type 5 and a type 9 draw whose files hold known lines. The
// two newest entries can then be spelled out exactly in front of whatever the first two produced.
// Their numbers 3 and 4 show the draw count running on across type changes.
TEST_F(SpreadDraw, WorkedExamplesByteForByte) {
    WriteDeckTexts({7});
    WriteDeckTexts(5, "A\r\nB\r\n");
    WriteDeckTexts(9, "C\r\nD\r\n");
    spread->SelectSpreadType(7);
    for (int i = 0; i < 2; ++i) {
        spread->Start();
        spread->Stop();
    }
    const std::string afterTwo = spread->State().ReadingHistory;
    ASSERT_FALSE(afterTwo.empty());

    spread->SelectSpreadType(5);
    spread->Start();
    spread->Stop();
    const std::string afterThree =
        "Расклад на ситуацию\r\n3.A\r\nB\r\n\r\n" + std::string(48, '=') + afterTwo;
    EXPECT_EQ(spread->State().ReadingText, afterThree);

    spread->SelectSpreadType(9);
    spread->Start();
    spread->Stop();
    // The type 9 entry keeps only the first line, C, and has no blank line before its rule, unlike
    // the type 5 entry above.
    EXPECT_EQ(spread->State().ReadingText,
              "Расклад самостоятельный\r\n4.C\r\n" + std::string(48, '=') + afterThree);
    EXPECT_EQ(view->reading, spread->State().ReadingText);
}

struct FileCase {
    const char* name;
    int type;
    std::string content;
    std::string entry;  // the first entry, before its separator
};

TEST_F(SpreadDraw, FileContentsBecomeEntriesByteForByte) {
    // Each case writes one content for every card of its type and uses a fresh spread, so the draw
    // is number 1 and any card yields the same entry. Expected results: a lone CR is dropped, a
    // lone LF becomes CR LF, a missing final break is added, text after Ctrl-Z is ignored, a BOM
    // is removed and Windows-1251 becomes UTF-8.
    const FileCase cases[] = {
        {"empty file", 5, "", "Расклад на ситуацию\r\n1."},
        {"no final line break", 6, "A\r\nB", "Расклад на личность\r\n1.A\r\nB\r\n"},
        {"Ctrl-Z", 7,
         "A\r\n\x1A"
         "B\r\n",
         "Расклад на отношения\r\n1.A\r\n"},
        {"lone CR", 8, "A\rB\r\nC", "Расклад на \"да\" или \"нет\"\r\n1.AB\r\nC\r\n"},
        {"LF only", 5, "A\nB\n", "Расклад на ситуацию\r\n1.A\r\nB\r\n"},
        {"type 9 takes the first line", 9, "first\r\nsecond\r\n",
         "Расклад самостоятельный\r\n1.first"},
        {"type 9 empty file", 9, "", "Расклад самостоятельный\r\n1."},
        {"cp1251", 6, "\xD1\xEE\xEB\xED\xF6\xE5\r\n", "Расклад на личность\r\n1.Солнце\r\n"},
        {"utf-8 with BOM", 7, "\xEF\xBB\xBFЛуна\r\n", "Расклад на отношения\r\n1.Луна\r\n"},
        {"byte 0x98", 8, "\xC4\xE0\x98!\r\n",
         "Расклад на \"да\" или \"нет\"\r\n1.Да\xEF\xBF\xBD!\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDeckTexts(c.type, c.content);
        NewSpread();
        spread->SelectSpreadType(c.type);
        spread->Start();
        spread->Stop();
        EXPECT_EQ(spread->State().ReadingText, c.entry + "\r\n" + std::string(48, '='));
    }
}

// Stop comes right after Start, a hundred times over. Even a worker that has barely run must yield
// exactly one drawn card, shown on a place, with the invariants intact.
TEST_F(SpreadDraw, StopRightAfterStartDrawsFromACompletedPass) {
    WriteDeckTexts({9});
    for (int round = 0; round < 100; ++round) {
        spread->Reset();
        spread->Start();
        spread->Stop();
        ASSERT_EQ(CountOf(spread->State().CardDrawn), 1) << round;
        ASSERT_NE(LastFaceShown(), 0) << round;
        ASSERT_EQ(InvariantViolation(spread->State()), "") << round;
    }
}

// The spread is built with a 60 ms pause; Stop must take at least that long and still draw one
// card.
TEST_F(SpreadDraw, StopPausesBeforeTheDraw) {
    WriteDeckTexts({9});
    const auto pause = std::chrono::milliseconds(60);
    NewSpread(pause);
    spread->Start();
    const auto begin = std::chrono::steady_clock::now();
    spread->Stop();
    EXPECT_GE(std::chrono::steady_clock::now() - begin, pause);
    EXPECT_EQ(CountOf(spread->State().CardDrawn), 1);
}

}  // namespace
}  // namespace ovlanta::test
