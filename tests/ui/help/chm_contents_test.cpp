// The contents file parser and the help text decoding, on hand-written bytes.
#include "media/chm_contents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "media/text_codec.h"

namespace ovlanta {
namespace {

// Builds one list item the way a contents file writes it, an OBJECT with a Name and a Local param,
// ending in a newline; name and page go in as raw bytes with no escaping, so a row can feed the
// parser any bytes it likes.
std::string Entry(const std::string& name, const std::string& local) {
    return "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"" + name +
           "\"><param name=\"Local\" value=\"" + local + "\"></OBJECT>\n";
}

// "Карты" in Windows-1251.
const std::string kCardsCp1251 = "\xCA\xE0\xF0\xF2\xFB";

// One row of the parse table: a label that also names the test instance, the contents text, and
// the entries expected in order.
struct ParseCase {
    const char* label;
    std::string hhc;
    // Each expected entry is name, local page and depth, where depth counts the lists open around
    // the entry minus one, so an entry inside a single list has depth 0.
    std::vector<ContentsEntry> expected;
};

// Lets gtest name a failing row by its label instead of printing its contents bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.label;
}

class ParseContentsTest : public ::testing::TestWithParam<ParseCase> {};

// The size check comes first so the loop never indexes past either vector; the streamed index
// tells which entry differed.
TEST_P(ParseContentsTest, ReadsEntriesWithTheirDepths) {
    const auto entries = ParseContents(GetParam().hhc);
    ASSERT_EQ(entries.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, GetParam().expected[i].name) << i;
        EXPECT_EQ(entries[i].local, GetParam().expected[i].local) << i;
        EXPECT_EQ(entries[i].depth, GetParam().expected[i].depth) << i;
    }
}

// The final lambda turns each label into the instance name, so labels must stay unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Contents, ParseContentsTest,
    ::testing::Values(
        ParseCase{
            "nested_utf8",
            "<UL>" + Entry("Начало", "index.html") + "<UL>" + Entry("Глава", "a\\b.htm#x") +
                "</UL>" + Entry("Конец", "end.html") + "</UL>",
            {{"Начало", "index.html", 0}, {"Глава", "a\\b.htm#x", 1}, {"Конец", "end.html", 0}}},
        ParseCase{"cp1251_without_meta",
                  "<ul>" + Entry(kCardsCp1251, "c.html") + "</ul>",
                  {{"Карты", "c.html", 0}}},
        // The meta wins over bytes that happen to be valid UTF-8 ("Р°" = "а" in UTF-8).
        ParseCase{"cp1251_by_meta",
                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
                  "<UL>" +
                      Entry("\xD0\xB0", "x.html") + "</UL>",
                  {{"\xD0\xA0\xC2\xB0", "x.html", 0}}},
        ParseCase{"entities_comments_and_odd_case",
                  "<!-- <UL><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"no\"> -->"
                  "<ul><li><object TYPE='text/sitemap'><PARAM NAME=name VALUE=\"A &amp; B &#1046; "
                  "&lt;&gt;\"><param name=local value=p.html></object></ul>",
                  {{"A & B Ж <>", "p.html", 0}}},
        // Folders without a page stay; objects of other kinds and empty ones do not.
        ParseCase{"folders_and_other_objects",
                  "<OBJECT type=\"text/site properties\"><param name=\"Name\" value=\"site\">"
                  "</OBJECT><UL>" +
                      Entry("Папка", "") + "<LI><OBJECT type=\"text/sitemap\"></OBJECT><UL>" +
                      Entry("Лист", "l.html") + "</UL></UL>",
                  {{"Папка", "", 0}, {"Лист", "l.html", 1}}},
        // Unbalanced lists: a close too many is ignored, depth never goes below 0.
        ParseCase{"unbalanced_lists",
                  "</UL></UL>" + Entry("Без списка", "a.html") + "<UL><UL><UL>" +
                      Entry("Глубоко", "b.html") + "</UL></UL></UL></UL></UL>" +
                      Entry("Снова", "c.html"),
                  {{"Без списка", "a.html", 0}, {"Глубоко", "b.html", 2}, {"Снова", "c.html", 0}}},
        ParseCase{"cut_in_the_middle",
                  "<UL>" + Entry("Целая", "a.html") + "<LI><OBJECT type=\"te",
                  {{"Целая", "a.html", 0}}},
        ParseCase{"not_html", std::string("\0\x01\x02<<>>&&;;\xFF", 12), {}}),
    [](const auto& info) { return std::string(info.param.label); });

// Each of the 30000 repeats opens one more list before its entry, so entry i sits inside i+1 lists
// and has depth i (entries[5] at 5); the parser must stop at kMaxContentsEntries entries and hold
// depth at kMaxContentsDepth.
TEST(ParseContentsLimits, EndlessNestingAndRepetitionStayBounded) {
    std::string hhc;
    for (int i = 0; i < 30000; ++i) hhc += "<UL>" + Entry("Снова", "doc.hhc");
    const auto entries = ParseContents(hhc);
    ASSERT_EQ(entries.size(), kMaxContentsEntries);
    EXPECT_EQ(entries[5].depth, 5);
    EXPECT_EQ(entries.back().depth, kMaxContentsDepth);
}

// A name of megabytes is cut at a character boundary; a run of millions of
// '&' (each once a search to the end of the text) is parsed in linear time.
TEST(ParseContentsLimits, HugeNamesAreCutAndAmpersandRunsStayLinear) {
    // Two two-byte letters come ahead of the x's, so the cut at the limit falls among single-byte
    // characters and the name keeps its start.
    const std::string longName = "ЯЖ" + std::string(3 * 1024 * 1024, 'x');
    // kMaxContentsNameBytes - 1 single bytes followed by two-byte letters put the limit on the
    // second byte of the first Ж, so a correct cut drops that whole letter.
    std::string oddCut(kMaxContentsNameBytes - 1, 'x');
    for (int i = 0; i < 100; ++i) oddCut += "Ж";
    const std::string ampersands(4 * 1024 * 1024, '&');
    const struct {
        const char* label;
        std::string name;
        std::string expectedStart;
    } cases[] = {
        {"three megabyte name", longName, "ЯЖxxx"},
        {"cut inside a letter", oddCut, "xxx"},
        {"four million ampersands", ampersands, "&&&"},
    };
    for (const auto& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const auto entries = ParseContents("<UL>" + Entry(c.name, "p.html"));
        // Only the parse is timed; building the input stays outside the measurement.
        const auto took = std::chrono::steady_clock::now() - started;
        ASSERT_EQ(entries.size(), 1u) << c.label;
        const std::string& name = entries[0].name;
        // The two bounds allow a name up to three bytes short of the limit, the most a cut back to
        // a UTF-8 character boundary can remove.
        EXPECT_LE(name.size(), kMaxContentsNameBytes) << c.label;
        EXPECT_GE(name.size(), kMaxContentsNameBytes - 3) << c.label;
        EXPECT_TRUE(name.starts_with(c.expectedStart)) << c.label;
        EXPECT_TRUE(IsValidUtf8(name)) << c.label;
        // The quadratic search took minutes on the four million.
        EXPECT_LT(took, std::chrono::seconds(5)) << c.label;
    }
}

// Text that is valid UTF-8, plain ASCII included, is guessed as UTF-8 and the Windows-1251 word is
// not; a charset meta overrides what the bytes alone suggest.
TEST(HelpText, GuessesTheEncodingAndDecodes) {
    EXPECT_EQ(GuessHelpEncoding("plain ascii"), HelpEncoding::Utf8);
    EXPECT_EQ(GuessHelpEncoding("Справка"), HelpEncoding::Utf8);
    EXPECT_EQ(GuessHelpEncoding(kCardsCp1251), HelpEncoding::Cp1251);
    EXPECT_EQ(GuessHelpEncoding("<meta charset=\"utf-8\">" + kCardsCp1251), HelpEncoding::Utf8);
    EXPECT_EQ(HelpTextToUtf8(kCardsCp1251), "Карты");
    // The byte Windows-1251 leaves undefined, and broken UTF-8 under a UTF-8 meta.
    EXPECT_EQ(HelpTextToUtf8("a\x98"
                             "b",
                             HelpEncoding::Cp1251),
              "a\xEF\xBF\xBD"
              "b");
    // A lead byte with no continuation at the end of the text is replaced as well, not dropped.
    EXPECT_EQ(HelpTextToUtf8("a\xD0", HelpEncoding::Utf8), "a\xEF\xBF\xBD");
}

// Forms a lax check lets through: taken as Windows-1251, or under a UTF-8
// meta replaced, never passed on as they are.
TEST(HelpText, InvalidUtf8FormsAreNeverPassedOn) {
    // Each sequence has the shape of a lead byte with continuations yet fails a strict check: the
    // guess must fall to Windows-1251, a forced UTF-8 decode must put the replacement character
    // right after "Ok ", and the default call must give valid UTF-8 in every case.
    for (const std::string bad : {"\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
        const std::string text = "Ok " + bad;
        EXPECT_EQ(GuessHelpEncoding(text), HelpEncoding::Cp1251) << text;
        const std::string asUtf8 = HelpTextToUtf8(text, HelpEncoding::Utf8);
        EXPECT_TRUE(IsValidUtf8(asUtf8)) << text;
        EXPECT_TRUE(asUtf8.starts_with("Ok \xEF\xBF\xBD")) << asUtf8;
        EXPECT_TRUE(IsValidUtf8(HelpTextToUtf8(text))) << text;
    }
}

}  // namespace
// Names come without the & and the semicolon and match in any case; numbers take decimal or x/X
// hex, a surrogate gives U+FFFD, while zero, values past U+10FFFF, bad digits, a bare # and
// unknown or empty names all give the empty string.
TEST(DecodeHtmlEntity, NamesAndNumbersInAnyCase) {
    const struct {
        const char* name;
        const char* text;
    } rows[] = {
        {"amp", "&"},   {"AMP", "&"},     {"nbsp", "\u00a0"}, {"mdash", "—"}, {"laquo", "«"},
        {"raquo", "»"}, {"#1046", "Ж"},   {"#x416", "Ж"},     {"#X416", "Ж"}, {"#xD800", "\uFFFD"},
        {"#0", ""},     {"#1114112", ""}, {"#xZZ", ""},       {"#", ""},      {"copy", ""},
        {"", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(DecodeHtmlEntity(row.name), row.text) << row.name;
}

}  // namespace ovlanta
