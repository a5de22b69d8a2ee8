#include "tools/deck/text_convert.h"

#include <cerrno>
#include <cstdio>

#include "media/text_codec.h"

namespace ovlanta::deck {
namespace {

// The whole UTF-8 sequence starting at pos (for error messages), and the
// line it stands on.
std::string DescribeAt(const std::string& text, std::size_t pos) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < pos && i < text.size(); ++i)
        if (text[i] == '\n') ++line;
    std::size_t end = pos + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    std::string seq = text.substr(pos, end - pos);
    std::string hex;
    for (unsigned char c : seq) {
        char h[4];
        std::snprintf(h, sizeof h, "%02X", c);
        if (!hex.empty()) hex += ' ';
        hex += h;
    }
    return "line " + std::to_string(line) + ": \"" + seq + "\" (bytes " + hex + ")";
}

}  // namespace

bool Utf8ToCp1251Crlf(const std::string& utf8, std::string& out, std::string& error) {
    std::string text = utf8;
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);

    TextConverter conv("CP1251", "UTF-8");
    if (!conv.ok()) {
        error = "iconv cannot convert from UTF-8 to CP1251 on this system";
        return false;
    }
    std::string single;
    std::size_t failedAt = 0;
    if (const int err = conv.Append(text, single, failedAt); err != 0) {
        if (err == EILSEQ) {
            // EILSEQ covers both bad UTF-8 and characters 1251 lacks; tell them apart.
            std::size_t end = failedAt + 1;
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                ++end;
            const bool validUtf8 =
                IsValidUtf8(std::string_view(text).substr(failedAt, end - failedAt));
            error = validUtf8 ? "no Windows-1251 form for the character at " : "invalid UTF-8 at ";
        } else {
            error = "incomplete UTF-8 sequence at ";
        }
        error += DescribeAt(text, failedAt);
        return false;
    }

    // Windows-1251 keeps LF and CR as the same bytes, so line ends are fixed
    // after conversion: every line break becomes CR LF, lone CRs are kept out.
    out.clear();
    out.reserve(single.size() + single.size() / 16);
    for (std::size_t i = 0; i < single.size(); ++i) {
        char c = single[i];
        if (c == '\r') {
            if (i + 1 < single.size() && single[i + 1] == '\n') continue;
            std::size_t line = 1;
            for (std::size_t j = 0; j < i; ++j)
                if (single[j] == '\n') ++line;
            error = "carriage return without a line feed on line " + std::to_string(line);
            return false;
        }
        if (c == '\n') out += '\r';
        out += c;
    }
    return true;
}

}  // namespace ovlanta::deck
