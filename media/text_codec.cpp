#include "media/text_codec.h"

#include <algorithm>
#include <cerrno>

namespace ovlanta {

TextConverter::TextConverter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}

TextConverter::~TextConverter() {
    if (ok()) ::iconv_close(cd_);
}

bool TextConverter::ok() const {
    return cd_ != reinterpret_cast<iconv_t>(-1);
}

int TextConverter::Append(std::string_view in, std::string& out, std::size_t& stoppedAt) {
    stoppedAt = 0;
    if (!ok()) return EBADF;
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buf[16384];
    while (srcLeft > 0) {
        char* dst = buf;
        std::size_t dstLeft = sizeof buf;
        const std::size_t r = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
        const int err = r == static_cast<std::size_t>(-1) ? errno : 0;
        out.append(buf, static_cast<std::size_t>(dst - buf));
        if (err != 0 && err != E2BIG) {
            stoppedAt = in.size() - srcLeft;
            return err;
        }
    }
    return 0;
}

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
            if (c == 0xE0) lo = 0xA0;  // overlong below U+0800
            if (c == 0xED) hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;  // overlong below U+10000
            if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        if (len > s.size() - i) return false;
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

namespace {

// Opening a converter costs more than converting a typical text; keep one per
// thread and encoding (Append starts it afresh each time).
TextConverter& Converter(TextEncoding from) {
    switch (from) {
        case TextEncoding::Utf16Le: {
            thread_local TextConverter cd("UTF-8", "UTF-16LE");
            return cd;
        }
        case TextEncoding::Utf16Be: {
            thread_local TextConverter cd("UTF-8", "UTF-16BE");
            return cd;
        }
        case TextEncoding::Cp1251:
            break;
    }
    thread_local TextConverter cd("UTF-8", "CP1251");
    return cd;
}

}  // namespace

std::string DecodeToUtf8(std::string_view bytes, TextEncoding from) {
    const std::size_t unit = from == TextEncoding::Cp1251 ? 1 : 2;
    std::string out;
    TextConverter& cd = Converter(from);
    if (!cd.ok()) {
        for (std::size_t i = 0; i < bytes.size(); i += unit) {
            if (unit == 1 && static_cast<unsigned char>(bytes[i]) < 0x80) {
                out += bytes[i];
            } else {
                out += kReplacementChar;
            }
        }
        return out;
    }
    // Every Windows-1251 character takes at most 3 bytes of UTF-8, every
    // UTF-16 unit at most 3 (a pair of units 4).
    out.reserve(bytes.size() * 3 / unit);
    while (!bytes.empty()) {
        std::size_t stoppedAt = 0;
        if (cd.Append(bytes, out, stoppedAt) == 0) break;
        // Mark the unit that stopped it and go on with the rest; a cut-short
        // tail (EINVAL) is one mark for all of it.
        out += kReplacementChar;
        bytes.remove_prefix(std::min(bytes.size(), stoppedAt + unit));
    }
    return out;
}

}  // namespace ovlanta
