#include "engine/text_file.h"

#include <algorithm>

#include "engine/path_lookup.h"
#include "engine/text_codec.h"
#include "media/file_bytes.h"

namespace ovlanta {
namespace {

constexpr char kCtrlZ = 26;
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        const auto second = static_cast<unsigned char>(s[i + 1]);
        if (second < lo || second > hi) return false;
        for (std::size_t k = 2; k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if (b < 0x80 || b > 0xBF) return false;
        }
        i += len;
    }
    return true;
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    // Opening a converter costs more than converting a typical file; keep one
    // per thread (Append starts it afresh each time).
    thread_local TextConverter cd("UTF-8", "CP1251");
    if (!cd.ok()) {
        // No converter installed: keep ASCII, mark everything else as unknown.
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) < 0x80) {
                out += c;
            } else {
                out += kReplacement;
            }
        }
        return out;
    }
    // Every Windows-1251 character takes at most 3 bytes of UTF-8.
    out.reserve(bytes.size() * 3);
    while (!bytes.empty()) {
        std::size_t stoppedAt = 0;
        if (cd.Append(bytes, out, stoppedAt) == 0) break;
        // 0x98 has no character in this code page: mark it and go on with the rest.
        out += kReplacement;
        bytes.remove_prefix(stoppedAt + 1);
    }
    return out;
}

}  // namespace

std::string DecodeText(std::string_view bytes) {
    if (IsValidUtf8(bytes)) {
        if (bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());
        return std::string(bytes);
    }
    return Cp1251ToUtf8(bytes);
}

std::vector<std::string> SplitLines(std::string_view bytes, std::size_t maxLines) {
    std::vector<std::string> lines;
    if (const auto z = bytes.find(kCtrlZ); z != std::string_view::npos) bytes = bytes.substr(0, z);
    std::size_t i = 0;
    while (i < bytes.size() && lines.size() < maxLines) {
        std::string line;
        const std::size_t lf = bytes.find('\n', i);
        const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
        // CR LF ends the line with the LF; every other CR is dropped. Copy the
        // runs between CRs whole: a line may be megabytes long.
        for (std::size_t k = i; k < end;) {
            const std::size_t cr = std::min(bytes.find('\r', k), end);
            line.append(bytes.substr(k, cr - k));
            k = cr + 1;
        }
        lines.push_back(std::move(line));
        i = end + 1;
    }
    return lines;
}

std::vector<std::string> DecodeTextLines(std::string_view bytes, std::size_t maxLines) {
    // Nothing after Ctrl-Z counts, not even for telling the encoding.
    if (const auto z = bytes.find(kCtrlZ); z != std::string_view::npos) bytes = bytes.substr(0, z);
    return SplitLines(DecodeText(bytes), maxLines);
}

std::optional<std::vector<std::string>> ReadTextLines(std::string_view name, std::size_t maxLines,
                                                      std::string* reason) {
    std::string data, why;
    const auto fail = [&](std::string text) {
        if (reason) *reason = std::move(text);
        return std::nullopt;
    };
    bool ok = false;
    if (maxLines <= kMaxTextLines) {
        // Stop at the maxLines-th line end or at byte 26: nothing after them counts.
        std::size_t scanned = 0, lineEnds = 0;
        const auto enough = [&](std::string_view bytes) {
            for (; scanned < bytes.size(); ++scanned) {
                if (bytes[scanned] == kCtrlZ) return true;
                if (bytes[scanned] == '\n' && ++lineEnds == maxLines) return true;
            }
            return false;
        };
        ok = ReadRegularFileUntil(ResolvePath(name), kMaxTextBytes, enough, data, why);
    } else {
        ok = ReadRegularFile(ResolvePath(name), kMaxTextBytes, data, why);
    }
    if (!ok) return fail(std::move(why));
    std::vector<std::string> lines = DecodeTextLines(data, std::min(maxLines, kMaxTextLines + 1));
    if (lines.size() > kMaxTextLines) return fail("too many lines");
    return lines;
}

}  // namespace ovlanta
