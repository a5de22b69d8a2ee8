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

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_chm: %s\n", what);
    std::abort();
}

constexpr std::size_t kPageBytes = 64 * 1024;  // smaller than the window's cap, for speed
constexpr std::size_t kPagesRead = 8;

void CheckText(const std::string& utf8) {
    // Decoded text is valid UTF-8: decoding it again as UTF-8 changes nothing.
    if (ovlanta::HelpTextToUtf8(utf8, ovlanta::HelpEncoding::Utf8) != utf8)
        Fail("decoded text is not valid UTF-8");
}

void CheckContents(std::string_view hhc) {
    const auto entries = ovlanta::ParseContents(hhc);
    if (entries.size() > ovlanta::kMaxContentsEntries) Fail("too many contents entries");
    for (const ovlanta::ContentsEntry& e : entries) {
        if (e.depth < 0 || e.depth > ovlanta::kMaxContentsDepth) Fail("depth out of range");
        if (e.name.empty() && e.local.empty()) Fail("empty entry kept");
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
        CheckContents(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    return 0;
}
