// Interpretation texts on arbitrary bytes: line splitting and decoding each on
// its own, and DecodeTextLines whole, the composition the draw reads a text with.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "deckformat/text_file.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_text: %s\n", what);
    std::abort();
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// A byte order mark of UTF-16, either way round: the text is read as UTF-16.
bool HasUtf16Bom(std::string_view s) {
    return s.starts_with("\xFF\xFE") || s.starts_with("\xFE\xFF");
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::vector<std::string> SplitLinesAll(std::string_view bytes) {
    return ovlanta::SplitLines(bytes, std::numeric_limits<std::size_t>::max());
}

void CheckSplit(std::string_view bytes) {
    // What the lines may hold: everything before the first byte 26, minus CR and LF.
    const std::string_view text = bytes.substr(0, bytes.find('\x1a'));
    std::string expectedJoined;
    std::size_t lineFeeds = 0;
    for (char c : text) {
        if (c == '\n') ++lineFeeds;
        if (c != '\r' && c != '\n') expectedJoined += c;
    }

    const std::vector<std::string> all = SplitLinesAll(bytes);
    std::string joined;
    for (const std::string& line : all) {
        if (line.find_first_of("\r\n\x1a") != std::string::npos)
            Fail("a line holds CR, LF or byte 26");
        joined += line;
    }
    if (joined != expectedJoined) Fail("lines do not hold exactly the text before byte 26");
    // Every LF ends one line; only an unterminated tail may add one more.
    if (all.size() < lineFeeds || all.size() > lineFeeds + 1) Fail("wrong number of lines");
    if (text.empty() && !all.empty()) Fail("lines from an empty text");

    // A limit keeps the first lines unchanged.
    for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        const std::vector<std::string> some = ovlanta::SplitLines(bytes, limit);
        if (some.size() > limit) Fail("more lines than asked for");
        if (some.size() != std::min(limit, all.size())) Fail("limit dropped lines");
        for (std::size_t k = 0; k < some.size(); ++k)
            if (some[k] != all[k]) Fail("limited split differs from the full one");
    }
}

void CheckDecode(std::string_view bytes) {
    const std::string out = ovlanta::DecodeText(bytes);
    if (!IsValidUtf8(out)) Fail("decoded text is not valid UTF-8");
    const bool utf16 = HasUtf16Bom(bytes);
    std::string_view body = bytes;
    if (utf16) {
        body.remove_prefix(2);
    } else if (body.substr(0, 3) == "\xEF\xBB\xBF") {
        body.remove_prefix(3);
    }
    if (!utf16 && IsValidUtf8(body) && out != body) Fail("valid UTF-8 was changed");
    if (IsAscii(bytes) && out != bytes) Fail("ASCII was changed");
    if (out.empty() != body.empty()) Fail("decoding lost or invented text");
    // No byte of Windows-1251 decodes to a line break except CR and LF themselves.
    if (bytes.find_first_of("\r\n") == std::string_view::npos &&
        out.find_first_of("\r\n") != std::string::npos)
        Fail("decoding invented a line break");
}

// What the draw does with a text file's bytes (ReadTextLines after the read):
// the text before byte 26 decoded, then split; the first line only for type 9.
// A text with a UTF-16 byte order mark ends at the character 26 instead: its
// bytes 26 and 10 are as often halves of letters ("К" is 1A 04).
void CheckDraw(std::string_view bytes) {
    const bool utf16 = HasUtf16Bom(bytes);
    std::string decoded = ovlanta::DecodeText(utf16 ? bytes : bytes.substr(0, bytes.find('\x1a')));
    if (utf16) decoded.resize(std::min(decoded.size(), decoded.find('\x1a')));
    const std::vector<std::string> all =
        ovlanta::DecodeTextLines(bytes, std::numeric_limits<std::size_t>::max());
    if (all != SplitLinesAll(decoded)) Fail("the draw's lines are not the decoded text split");
    std::string joined;
    for (const std::string& line : all) {
        if (!IsValidUtf8(line)) Fail("a line of the draw is not valid UTF-8");
        if (line.find_first_of("\r\n\x1a") != std::string::npos)
            Fail("a line of the draw holds CR, LF or byte 26");
        joined += line;
    }
    std::string expectedJoined;
    for (char c : decoded)
        if (c != '\r' && c != '\n') expectedJoined += c;
    if (joined != expectedJoined) Fail("the draw's lines lost or invented text");
    const std::vector<std::string> first = ovlanta::DecodeTextLines(bytes, 1);
    if (first.size() != std::min<std::size_t>(1, all.size()) ||
        (!first.empty() && first[0] != all[0]))
        Fail("the first line alone differs from the first of all lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckSplit(bytes);
    CheckDecode(bytes);
    CheckDraw(bytes);
    return 0;
}
