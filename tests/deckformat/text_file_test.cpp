#include "deckformat/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/engine/test_support.h"

namespace ovlanta {
namespace {

using Lines = std::vector<std::string>;

struct SplitCase {
    const char* name;
    std::string bytes;
    std::size_t maxLines;
    Lines expected;
};

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

TEST(SplitLines, LineEndsCtrlZAndLoneCarriageReturns) {
    const SplitCase cases[] = {
        {"empty file", "", kAll, {}},
        {"no final break", "A\r\nB", kAll, {"A", "B"}},
        {"final break adds no line", "A\r\nB\r\n", kAll, {"A", "B"}},
        {"lone LF", "A\nB\r\nC", kAll, {"A", "B", "C"}},
        {"lone CR dropped", "A\rB\r\n", kAll, {"AB"}},
        {"CR before CR LF", "A\r\r\nB", kAll, {"A", "B"}},
        {"trailing lone CR", "A\r", kAll, {"A"}},
        {"only a break", "\r\n", kAll, {""}},
        {"empty middle line", "A\r\n\r\nB", kAll, {"A", "", "B"}},
        {"Ctrl-Z ends the text",
         "A\x1A"
         "B\r\nC",
         kAll,
         {"A"}},
        {"Ctrl-Z after a break", "A\r\n\x1A\r\nB", kAll, {"A"}},
        {"Ctrl-Z first",
         "\x1A"
         "A",
         kAll,
         {}},
        {"first line only", "A\r\nB\r\nC", 1, {"A"}},
        {"two lines asked", "A\nB\nC", 2, {"A", "B"}},
        {"NUL kept", std::string("A\0B", 3), kAll, {std::string("A\0B", 3)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLines(c.bytes, c.maxLines), c.expected) << c.name;
    }
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

TEST(DecodeText, Windows1251BecomesUtf8AndUtf8StaysAsItIs) {
    const DecodeCase cases[] = {
        {"ascii", "Tarot 22.", "Tarot 22."},
        {"cp1251 word", "\xCA\xE0\xF0\xF2\xE0", "Карта"},
        {"cp1251 yo and capitals", "\xA8\xB8 \xC0\xDF\xE0\xFF", "Ёё АЯая"},
        {"cp1251 punctuation", "\xAB\xB9\x96\xBB", "«№–»"},
        {"0x98 has no character", "\xC4\xE0\x98\xED\xE5\xF2", "Да\xEF\xBF\xBDнет"},
        {"0x98 at the end", "\xC4\xE0\x98", "Да\xEF\xBF\xBD"},
        {"utf-8", "Карта Солнце", "Карта Солнце"},
        {"utf-8 with BOM", "\xEF\xBB\xBFКарта", "Карта"},
        {"lone BOM", "\xEF\xBB\xBF", ""},
        {"truncated utf-8 is cp1251", "\xD0", "Р"},
        {"overlong form is cp1251", "\xC0\xAF", "АЇ"},
        {"surrogate is cp1251", "\xED\xA0\x80", "н\xC2\xA0Ђ"},
        // Notepad's "Unicode": UTF-16 with a byte order mark, either order.
        {"utf-16le", std::string("\xFF\xFE\x1A\x04\x30\x04\r\0\n\0", 10), "Ка\r\n"},
        {"utf-16be", std::string("\xFE\xFF\x04\x1A\x04\x30", 6), "Ка"},
        {"utf-16 pair", std::string("\xFF\xFE\x3D\xD8\x19\xDE", 6), "\xF0\x9F\x98\x99"},
        {"utf-16 lone surrogate", std::string("\xFF\xFE\x00\xD8\x41\x00", 6),
         "\xEF\xBF\xBD"
         "A"},
        {"utf-16 odd last byte", std::string("\xFF\xFE\x41\x00\x42", 5), "A\xEF\xBF\xBD"},
        {"utf-16 bom alone", "\xFF\xFE", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeText(c.bytes), c.expected) << c.name;
    }
}

using ReadTextLinesTest = test::TempDirTest;

TEST_F(ReadTextLinesTest, ReadsDecodedLinesThroughACaseInsensitiveName) {
    test::WriteFile("TEXT/Txt_3_5.TXT", "\xCF\xE5\xF0\xE2\xE0\xFF\r\n\xC2\xF2\xEE\xF0\xE0\xFF");
    const auto lines = ReadTextLines("text\\txt_3_5.txt");
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, (Lines{"Первая", "Вторая"}));
    const auto first = ReadTextLines("text\\txt_3_5.txt", 1);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, (Lines{"Первая"}));
}

TEST_F(ReadTextLinesTest, EncodingIsJudgedOnTheTextBeforeCtrlZ) {
    // Valid UTF-8 up to Ctrl-Z; the byte after it would not be.
    test::WriteFile("a.txt", "\xEF\xBB\xBFСолнце\r\nЛуна\x1A\xFF\xFF");
    const auto lines = ReadTextLines("a.txt");
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, (Lines{"Солнце", "Луна"}));
}

// In UTF-16 the bytes 0x1A and 0x0A are halves of letters ("К" is 1A 04):
// only the characters Ctrl-Z and LF end the text and the line.
TEST_F(ReadTextLinesTest, Utf16TextIsSplitByCharactersNotBytes) {
    const auto utf16le = [](std::u16string_view text) {
        std::string bytes = "\xFF\xFE";
        for (char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return bytes;
    };
    test::WriteFile("u.txt", utf16le(u"Колесо \u040A\r\nСуд\nМир\u001AШут"));
    const auto all = ReadTextLines("u.txt");
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(*all, (Lines{"Колесо Њ", "Суд", "Мир"}));
    const auto first = ReadTextLines("u.txt", 1);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, Lines{"Колесо Њ"});
}

// The draw's rule: of a type 9 text only the first line is read, however
// much follows it; of the other types every line, within the limits.
TEST_F(ReadTextLinesTest, DeckTextOfType9IsItsFirstLineAlone) {
    const std::string rest(300 * 1024, 'x');
    test::WriteFile("text/txt_4_9.txt", "\xCC\xE8\xF0\r\n" + rest);
    test::WriteFile("text/txt_4_5.txt", "\xCC\xE8\xF0\r\n" + rest);
    test::WriteFile("text/txt_4_8.txt", "A\r\nB\r\n");
    const auto type9 = ReadDeckText(4, 9);
    ASSERT_TRUE(type9.has_value());
    EXPECT_EQ(*type9, Lines{"Мир"});
    std::string reason;
    EXPECT_EQ(ReadDeckText(4, 5, &reason), std::nullopt);
    EXPECT_NE(reason.find("too large"), std::string::npos) << reason;
    EXPECT_EQ(ReadDeckText(4, 8), (Lines{"A", "B"}));
    EXPECT_EQ(ReadDeckText(4, 7), std::nullopt);  // no such file
}

TEST_F(ReadTextLinesTest, EmptyFileIsReadAsNoLines) {
    test::WriteFile("empty.txt", "");
    const auto lines = ReadTextLines("empty.txt");
    ASSERT_TRUE(lines.has_value());
    EXPECT_TRUE(lines->empty());
}

// The limits on what a text may hold, and what counts towards them.
TEST_F(ReadTextLinesTest, TextsOverTheLimitsCannotBeRead) {
    const std::string fullLine(kMaxTextBytes - 2, 'x');
    std::string maxLines;
    for (std::size_t i = 0; i < kMaxTextLines; ++i) maxLines += "a\r\n";
    const struct {
        const char* name;
        std::string bytes;
        std::size_t maxLines;
        bool readable;
        const char* reason;
    } cases[] = {
        {"bytes at the limit", fullLine + "\r\n", kAll, true, ""},
        {"one byte over", fullLine + "\r\ny", kAll, false, "too large"},
        {"lines at the limit", maxLines, kAll, true, ""},
        {"one line over", maxLines + "b", kAll, false, "too many lines"},
        {"lines after Ctrl-Z do not count", maxLines + "\x1A\n\n\n", kAll, true, ""},
        {"first line at the limit, more after it", fullLine + "\r\n" + fullLine, 1, true, ""},
        {"first line over the limit", fullLine + "xyz\r\n", 1, false, "too large"},
        {"first line ended by Ctrl-Z", "line\x1A" + fullLine + fullLine, 1, true, ""},
    };
    for (const auto& c : cases) {
        test::WriteFile("t.txt", c.bytes);
        std::string reason;
        const auto lines = ReadTextLines("t.txt", c.maxLines, &reason);
        EXPECT_EQ(lines.has_value(), c.readable) << c.name;
        if (!c.readable) {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        }
    }
}

// The first line of a huge file is read without reading the rest: the
// process does not grow by anything near the file's size.
TEST_F(ReadTextLinesTest, FirstLineOfAHugeFileIsReadAlone) {
    test::WriteFile("huge.txt", "first\r\nsecond\r\n");
    std::filesystem::resize_file("huge.txt", std::uintmax_t{1} << 30);
    const auto statusKb = [](const std::string& key) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with(key + ":")) return std::stol(line.substr(key.size() + 1));
        return -1L;
    };
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const long before = statusKb("VmRSS");
    const auto lines = ReadTextLines("huge.txt", 1);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, Lines{"first"});
    // Reading it all would take a gigabyte.
    EXPECT_LT(statusKb("VmHWM") - before, 64L * 1024);
    // Every line of it is refused at once: it is over the byte limit.
    std::string reason;
    EXPECT_EQ(ReadTextLines("huge.txt", kAll, &reason), std::nullopt);
    EXPECT_NE(reason.find("too large"), std::string::npos) << reason;
}

TEST_F(ReadTextLinesTest, MissingFileOrDirectoryCannotBeRead) {
    EXPECT_EQ(ReadTextLines("text\\txt_1_5.txt"), std::nullopt);
    std::filesystem::create_directories("text/txt_1_5.txt");
    EXPECT_EQ(ReadTextLines("text\\txt_1_5.txt"), std::nullopt);
    std::filesystem::create_directories("text/TXT_2_5.TXT");
    EXPECT_EQ(ReadTextLines("text\\txt_2_5.txt"), std::nullopt);
}

TEST_F(ReadTextLinesTest, FifoOrDeviceCannotBeRead) {
    // Neither may hang the draw: a FIFO with no writer, a device without end.
    // Both stand in the test's folder under a text's name, so the path lookup
    // finds them as they are.
    std::filesystem::create_directories("text");
    ASSERT_EQ(mkfifo("text/txt_1_5.txt", 0644), 0);
    std::string reason;
    EXPECT_EQ(ReadTextLines("text\\txt_1_5.txt", kAll, &reason), std::nullopt);
    EXPECT_EQ(reason, "not a regular file");

    std::filesystem::create_symlink("/dev/zero", "text/txt_2_5.txt");
    reason.clear();
    EXPECT_EQ(ReadTextLines("text\\txt_2_5.txt", kAll, &reason), std::nullopt);
    EXPECT_EQ(reason, "not a regular file");
}

TEST_F(ReadTextLinesTest, ReadErrorCountsAsFailure) {
    // A text's name linked to /proc/self/mem: a regular file that opens fine,
    // but reading it at offset 0 fails with EIO.
    if (access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc/self/mem";
    std::filesystem::create_directories("text");
    std::filesystem::create_symlink("/proc/self/mem", "text/txt_1_5.txt");
    std::string reason;
    EXPECT_EQ(ReadTextLines("text\\txt_1_5.txt", kAll, &reason), std::nullopt);
    EXPECT_EQ(reason, std::strerror(EIO));
}

TEST_F(ReadTextLinesTest, UnreadableFileCannotBeRead) {
    test::WriteFile("secret.txt", "A\r\n");
    ASSERT_EQ(chmod("secret.txt", 0), 0);
    if (geteuid() != 0) {
        EXPECT_EQ(ReadTextLines("secret.txt"), std::nullopt);
        return;
    }
    // Root reads anything: check as an unprivileged user in a child process.
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    EXPECT_EXIT(
        {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
            _exit(ReadTextLines("secret.txt").has_value() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ovlanta
