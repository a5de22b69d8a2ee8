// The help reading path on arbitrary bytes: chmlib behind our directory
// check, the #SYSTEM record, the contents parser and page reads. Input that
// does not start like a CHM file goes to the contents parser alone, so the
// parser is fuzzed on text as well as on what the files hold.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "media/chm_contents.h"
#include "media/chm_file.h"
#include "media/text_codec.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_chm: %s\n", what);
    std::abort();
}

constexpr std::size_t kPageBytes = 64 * 1024;  // smaller than the window's cap, for speed
constexpr std::size_t kPagesRead = 8;

// An oracle written apart from the library's validator: decode each sequence
// to its value, then demand that the value is a scalar (no surrogate, at most
// U+10FFFF) and that writing it back gives the same bytes (no overlong form).
bool OracleValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        std::size_t len = 1;
        std::uint32_t value = lead;
        if (lead >= 0x80) {
            if ((lead & 0xE0) == 0xC0) {
                len = 2, value = lead & 0x1Fu;
            } else if ((lead & 0xF0) == 0xE0) {
                len = 3, value = lead & 0x0Fu;
            } else if ((lead & 0xF8) == 0xF0) {
                len = 4, value = lead & 0x07u;
            } else {
                return false;
            }
            if (s.size() - i < len) return false;
            for (std::size_t k = 1; k < len; ++k) {
                const auto b = static_cast<unsigned char>(s[i + k]);
                if ((b & 0xC0) != 0x80) return false;
                value = (value << 6) | (b & 0x3Fu);
            }
        }
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        const std::size_t shortest = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
        if (shortest != len) return false;
        i += len;
    }
    return true;
}

void CheckText(const std::string& utf8) {
    if (!OracleValidUtf8(utf8)) Fail("decoded text is not valid UTF-8");
}

// The library's validator agrees with the oracle on any bytes, so whatever
// it lets pass as UTF-8 is UTF-8.
void CheckValidator(std::string_view bytes) {
    if (ovlanta::IsValidUtf8(bytes) != OracleValidUtf8(bytes)) Fail("UTF-8 validators disagree");
    for (const auto encoding : {ovlanta::HelpEncoding::Utf8, ovlanta::HelpEncoding::Cp1251})
        CheckText(ovlanta::HelpTextToUtf8(bytes, encoding));
}

void CheckContents(std::string_view hhc) {
    const auto entries = ovlanta::ParseContents(hhc);
    if (entries.size() > ovlanta::kMaxContentsEntries) Fail("too many contents entries");
    for (const ovlanta::ContentsEntry& e : entries) {
        if (e.depth < 0 || e.depth > ovlanta::kMaxContentsDepth) Fail("depth out of range");
        if (e.name.empty() && e.local.empty()) Fail("empty entry kept");
        if (e.name.size() > ovlanta::kMaxContentsNameBytes ||
            e.local.size() > ovlanta::kMaxContentsNameBytes)
            Fail("contents name over the bound");
        CheckText(e.name);
    }
}

void CheckChm(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("fuzz_chm", MFD_CLOEXEC);
    if (fd < 0) Fail("memfd_create");
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) Fail("write");
        done += static_cast<std::size_t>(n);
    }
    std::string error;
    auto file = ovlanta::ChmFile::Open("/proc/self/fd/" + std::to_string(fd), error);
    ::close(fd);
    if (!file) {
        if (error.empty()) Fail("refused without a reason");
        return;
    }
    CheckText(ovlanta::HelpTextToUtf8(file->Title()));
    std::string bytes;
    bool truncated = false;
    if (file->Read(file->ContentsFile(), bytes, &truncated, kPageBytes)) {
        if (bytes.size() > kPageBytes) Fail("read past the cap");
        CheckContents(bytes);
        std::size_t pages = 0;
        for (const ovlanta::ContentsEntry& e : ovlanta::ParseContents(bytes)) {
            if (e.local.empty() || pages++ == kPagesRead) continue;
            std::string page;
            if (file->Read(e.local, page, &truncated, kPageBytes) && page.size() > kPageBytes)
                Fail("read past the cap");
        }
    }
    std::string topic;
    if (file->Read(file->DefaultTopic(), topic, &truncated, kPageBytes) &&
        topic.size() > kPageBytes)
        Fail("read past the cap");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 4 && std::memcmp(data, "ITSF", 4) == 0) {
        CheckChm(data, size);
    } else {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        CheckValidator(text);
        CheckContents(text);
    }
    return 0;
}
