/*
 * Tests the UTF-8 validator and the decoder that turns Windows-1251 or UTF-16 bytes into UTF-8.
 * Validity is checked against the shortest-form, surrogate and upper-range rules. Decoding must
 * replace each undecodable byte or code unit with U+FFFD and carry on. Every decoded result must
 * also pass the validator.
 */
#include "media/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace ovlanta {
namespace {

// Valid input must use the fewest bytes for its value, avoid the surrogate range and stay at or
// below U+10FFFF. The boundary cases sit just inside each limit. A sequence that ends before its
// continuation bytes is invalid wherever it stops.
TEST(IsValidUtf8, TakesOnlyTheShortestFormOfAScalarValue) {
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"ascii with NUL", std::string("a\0b", 3), true},
        {"two bytes", "Ж", true},
        {"lowest three-byte", "\xE0\xA0\x80", true},
        {"last before surrogates", "\xED\x9F\xBF", true},
        {"first after surrogates", "\xEE\x80\x80", true},
        {"highest scalar", "\xF4\x8F\xBF\xBF", true},
        {"overlong two-byte", "\xC0\xAF", false},
        {"overlong three-byte", "\xE0\x80\x80", false},
        {"overlong four-byte", "\xF0\x80\x80\x80", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"F5 lead", "\xF5\x80\x80\x80", false},
        {"lone continuation", "\x80", false},
        {"cut short at the end", "a\xD0", false},
        {"cut short inside",
         "\xE2\x82"
         "a",
         false},
        {"four-byte cut short", "\xF0\x9F\x98", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.name;
}

// Byte 0x98 has no Windows-1251 character. An unpaired UTF-16 surrogate, at the start or at the
// end, becomes one U+FFFD while the characters around it still decode.
TEST(DecodeToUtf8, MarksWhatCannotBeDecodedAndGoesOn) {
    const struct {
        const char* name;
        std::string bytes;
        TextEncoding from;
        std::string expected;
    } cases[] = {
        {"cp1251", "\xCC\xE8\xF0", TextEncoding::Cp1251, "Мир"},
        {"cp1251 0x98 twice", "\x98\xC0\x98", TextEncoding::Cp1251,
         "\xEF\xBF\xBD"
         "А\xEF\xBF\xBD"},
        {"utf-16le", std::string("\x1C\x04\x38\x04", 4), TextEncoding::Utf16Le, "Ми"},
        {"utf-16be", std::string("\x04\x1C\x04\x38", 4), TextEncoding::Utf16Be, "Ми"},
        {"lone low surrogate", std::string("\x00\xDC\x41\x00", 4), TextEncoding::Utf16Le,
         "\xEF\xBF\xBD"
         "A"},
        {"high surrogate at the end", std::string("\x41\x00\x00\xD8", 4), TextEncoding::Utf16Le,
         "A\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        const std::string out = DecodeToUtf8(c.bytes, c.from);
        EXPECT_EQ(out, c.expected) << c.name;
        EXPECT_TRUE(IsValidUtf8(out)) << c.name;
    }
}

}  // namespace
}  // namespace ovlanta
