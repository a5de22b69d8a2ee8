#include "deckformat/text_file.h"

#include <algorithm>

#include "deckformat/card_files.h"
#include "deckformat/path_lookup.h"
#include "media/file_bytes.h"
#include "media/text_codec.h"

namespace ovlanta {
namespace {

constexpr char kCtrlZ = 26;
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// A text saved as "Unicode" by Windows tools: UTF-16 behind its byte order mark.
std::optional<TextEncoding> Utf16ByBom(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LeBom)) return TextEncoding::Utf16Le;
    if (bytes.starts_with(kUtf16BeBom)) return TextEncoding::Utf16Be;
    return std::nullopt;
}

// The UTF-16 code unit at i (even) in the given byte order.
unsigned Utf16Unit(std::string_view bytes, std::size_t i, TextEncoding order) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return order == TextEncoding::Utf16Le ? a | (b << 8) : (a << 8) | b;
}

}  // namespace

std::string DecodeText(std::string_view bytes) {
    if (const auto utf16 = Utf16ByBom(bytes)) return DecodeToUtf8(bytes.substr(2), *utf16);
    if (IsValidUtf8(bytes)) {
        if (bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());
        return std::string(bytes);
    }
    return DecodeToUtf8(bytes, TextEncoding::Cp1251);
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
    // In UTF-16 a 26 or a 10 byte is half of many a letter ("К" is 1A 04):
    // decode first, SplitLines then finds Ctrl-Z and the line ends as characters.
    if (Utf16ByBom(bytes)) return SplitLines(DecodeText(bytes), maxLines);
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
            if (bytes.size() < 2) return false;  // the byte order mark decides the unit
            if (const auto utf16 = Utf16ByBom(bytes)) {
                for (scanned = std::max<std::size_t>(scanned, 2); scanned + 1 < bytes.size();
                     scanned += 2) {
                    const unsigned unit = Utf16Unit(bytes, scanned, *utf16);
                    if (unit == kCtrlZ) return true;
                    if (unit == '\n' && ++lineEnds == maxLines) return true;
                }
                return false;
            }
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

std::size_t DeckTextLines(int spreadType) {
    return spreadType == kFirstLineOnlySpreadType ? 1 : std::numeric_limits<std::size_t>::max();
}

std::optional<std::vector<std::string>> ReadDeckText(int card, int spreadType,
                                                     std::string* reason) {
    return ReadTextLines(TextFileName(kTextPrefix, card, spreadType), DeckTextLines(spreadType),
                         reason);
}

}  // namespace ovlanta
