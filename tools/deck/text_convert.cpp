#include "tools/deck/text_convert.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

namespace ovlanta::deck {
namespace {

// One iconv descriptor per call; the texts are small and few.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in; on failure returns false and sets failedAt to the
    // input offset where conversion stopped.
    bool Run(const std::string& in, std::string& out, std::size_t& failedAt, int& err) {
        out.clear();
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buf[4096];
        while (srcLeft > 0) {
            char* dst = buf;
            std::size_t dstLeft = sizeof buf;
            std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, static_cast<std::size_t>(dst - buf));
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                err = errno;
                failedAt = in.size() - srcLeft;
                return false;
            }
        }
        return true;
    }

  private:
    iconv_t cd_;
};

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

    Converter conv("CP1251", "UTF-8");
    if (!conv.ok()) {
        error = "iconv cannot convert from UTF-8 to CP1251 on this system";
        return false;
    }
    std::string single;
    std::size_t failedAt = 0;
    int err = 0;
    if (!conv.Run(text, single, failedAt, err)) {
        if (err == EILSEQ) {
            // EILSEQ covers both bad UTF-8 and characters 1251 lacks; tell them apart.
            Converter check("UTF-32LE", "UTF-8");
            std::string ignored;
            std::size_t at2 = 0;
            int err2 = 0;
            std::size_t end = failedAt + 1;
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                ++end;
            bool validUtf8 =
                check.ok() && check.Run(text.substr(failedAt, end - failedAt), ignored, at2, err2);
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

bool Cp1251ToUtf8(const std::string& cp1251, std::string& out, std::string& error) {
    Converter conv("UTF-8", "CP1251");
    if (!conv.ok()) {
        error = "iconv cannot convert from CP1251 to UTF-8 on this system";
        return false;
    }
    std::size_t failedAt = 0;
    int err = 0;
    if (!conv.Run(cp1251, out, failedAt, err)) {
        error = "byte " + std::to_string(failedAt) + " has no meaning in Windows-1251";
        return false;
    }
    return true;
}

}  // namespace ovlanta::deck
