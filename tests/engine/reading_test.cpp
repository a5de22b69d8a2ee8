/*
 * Tests how a reading entry is built from a spread type, a draw count and the card's text lines.
 * Also tests how a new entry is stacked above the earlier history.
 */
#include "engine/reading.h"

#include <gtest/gtest.h>

namespace ovlanta {
namespace {

struct EntryCase {
    int type;
    int count;
    std::vector<std::string> lines;
    std::string expected;
};

TEST(Reading, EntriesAreBuiltByteForByte) {
    // After "count.", each line is followed by CRLF. Type 9 keeps only its first line and adds no
    // CRLF. With no lines, only the number remains.
    const EntryCase cases[] = {
        {5, 3, {"A", "B"}, "Расклад на ситуацию\r\n3.A\r\nB\r\n"},
        {5, 1, {}, "Расклад на ситуацию\r\n1."},
        {6, 12, {"X"}, "Расклад на личность\r\n12.X\r\n"},
        {7, 2, {"", "Y"}, "Расклад на отношения\r\n2.\r\nY\r\n"},
        {8, 22, {"Да"}, "Расклад на \"да\" или \"нет\"\r\n22.Да\r\n"},
        {9, 4, {"C", "D", "E"}, "Расклад самостоятельный\r\n4.C"},
        {9, 7, {}, "Расклад самостоятельный\r\n7."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(BuildEntry(c.type, c.count, c.lines), c.expected);
    }
}

TEST(Reading, NewEntryGoesOnTopWithTheSeparatorJoiningThePreviousTitle) {
    const std::string rule(48, '=');
    const std::string first = PrependEntry("Расклад на ситуацию\r\n1.A\r\n", "");
    // The separator is CRLF plus 48 equals signs with no break after it, so the previous entry's
    // title follows directly.
    EXPECT_EQ(first, "Расклад на ситуацию\r\n1.A\r\n\r\n" + rule);
    const std::string second = PrependEntry("Расклад самостоятельный\r\n2.B", first);
    EXPECT_EQ(second, "Расклад самостоятельный\r\n2.B\r\n" + rule +
                          "Расклад на ситуацию\r\n1.A\r\n\r\n" + rule);
}

}  // namespace
}  // namespace ovlanta
