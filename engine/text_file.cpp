#include "engine/text_file.h"

#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/path_lookup.h"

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

class Iconv {
  public:
    Iconv() : cd_(::iconv_open("UTF-8", "CP1251")) {}
    ~Iconv() {
        if (ok()) ::iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_;
};

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    // Opening a converter costs more than converting a typical file; keep one
    // per thread and return it to its initial state before each use.
    thread_local Iconv cd;
    if (cd.ok()) ::iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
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
    out.resize(bytes.size() * 3);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (::iconv(cd.get(), &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1)) break;
        // 0x98 has no character in this code page: mark it and go on with the rest.
        if (errno == EILSEQ || errno == EINVAL) {
            std::memcpy(dst, kReplacement.data(), kReplacement.size());
            dst += kReplacement.size();
            outLeft -= kReplacement.size();
            ++in;
            --inLeft;
        } else {
            break;  // E2BIG cannot happen with the size above
        }
    }
    out.resize(out.size() - outLeft);
    return out;
}

// The whole file, or nullopt when it cannot be opened or read or is not a
// regular file.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    // Non-blocking, so a FIFO under a text file's name cannot hang the open;
    // only regular files are read (a FIFO or /dev/zero would never end).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string data;
    if (st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        data.append(buf, static_cast<std::size_t>(n));
    }
    return data;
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

std::optional<std::vector<std::string>> ReadTextLines(std::string_view name, std::size_t maxLines) {
    auto data = ReadWholeFile(ResolvePath(name));
    if (!data) return std::nullopt;
    std::string_view content = *data;
    // Nothing after Ctrl-Z counts, not even for telling the encoding.
    if (const auto z = content.find(kCtrlZ); z != std::string_view::npos)
        content = content.substr(0, z);
    return SplitLines(DecodeText(content), maxLines);
}

}  // namespace ovlanta
