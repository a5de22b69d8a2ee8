// UTF-8 to Windows-1251 with CR LF line ends.
#include "tools/deck/text_convert.h"

#include <gtest/gtest.h>

#include "deckformat/text_file.h"

namespace {

using ovlanta::deck::Utf8ToCp1251Crlf;

// One input and the exact bytes it must turn into.
struct Case {
    const char* what;
    std::string utf8;
    std::string cp1251;
};

TEST(TextConvert, WritesWindows1251WithCrLf) {
    const Case cases[] = {
        {"Cyrillic letters", "Маг", "\xCC\xE0\xE3"},
        {"yo in both cases", "ёЁ", "\xB8\xA8"},
        {"typography: guillemets, em dash, numero, ellipsis", "«—№…»", "\xAB\x97\xB9\x85\xBB"},
        {"euro sign", "€", "\x88"},
        {"LF becomes CR LF", "а\nб\n", "\xE0\r\n\xE1\r\n"},
        {"CR LF stays single", "а\r\nб", "\xE0\r\n\xE1"},
        {"empty lines kept", "\n\n", "\r\n\r\n"},
        {"byte order mark dropped", "\xEF\xBB\xBFI", "I"},
        {"no line break added at the end", "конец", "\xEA\xEE\xED\xE5\xF6"},
        {"empty text", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out, error;
        // ASSERT ends the test at the first refusal, so a later case never runs on a failed
        // conversion.
        ASSERT_TRUE(Utf8ToCp1251Crlf(c.utf8, out, error)) << error;
        EXPECT_EQ(out, c.cp1251);
    }
}

TEST(TextConvert, LongTextCrossesTheConversionBuffer) {
    std::string utf8, expected;
    // Each line is 11 UTF-8 bytes (five two-byte letters and an LF) and becomes 7 output bytes, so
    // 55,000 bytes go in and 35,000 come out. The result must match exactly whatever chunking the
    // converter does inside.
    for (int i = 0; i < 5000; ++i) {
        utf8 += "Жрица\n";
        expected += "\xC6\xF0\xE8\xF6\xE0\r\n";
    }
    std::string out, error;
    ASSERT_TRUE(Utf8ToCp1251Crlf(utf8, out, error)) << error;
    EXPECT_EQ(out, expected);
}

TEST(TextConvert, RefusalsSayWhereAndWhy) {
    const struct {
        const char* what;
        std::string utf8;
        const char* mustSay;
    } cases[] = {
        {"character outside the code page", "строка\nвторая ✓\n", "line 2"},
        {"character outside the code page", "ok 中", "no Windows-1251 form"},
        {"invalid UTF-8", "abc\xFF", "invalid UTF-8"},
        {"truncated UTF-8", "abc\xD0", "UTF-8"},
        {"carriage return alone", "a\n\nb\rc", "line 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out, error;
        EXPECT_FALSE(Utf8ToCp1251Crlf(c.utf8, out, error));
        EXPECT_NE(error.find(c.mustSay), std::string::npos) << error;
    }
}

TEST(TextConvert, EveryCyrillicLetterRoundTrips) {
    std::string utf8;
    // Encodes each letter from U+0410 to U+044F by hand as two UTF-8 bytes, 64 letters in all. For
    // example U+0410 gives 0xC0|0x10 = 0xD0, then 0x80|0x10 = 0x90.
    for (char32_t ch = U'А'; ch <= U'я'; ++ch) {
        utf8 += static_cast<char>(0xC0 | (ch >> 6));
        utf8 += static_cast<char>(0x80 | (ch & 0x3F));
    }
    utf8 += "ёЁ";
    std::string cp, error;
    ASSERT_TRUE(Utf8ToCp1251Crlf(utf8, cp, error)) << error;
    // 64 letters plus ё and Ё.
    EXPECT_EQ(cp.size(), 66u);  // one byte a letter
    // Back through the program's own decoder.
    EXPECT_EQ(ovlanta::DecodeText(cp), utf8);
}

}  // namespace
