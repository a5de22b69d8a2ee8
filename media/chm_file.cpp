#include "media/chm_file.h"

#include <chm_lib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace ovlanta {
namespace {

// chmlib takes block sizes and counts from the file; beyond these the file
// is not one a help compiler writes.
constexpr std::uint32_t kMinBlock = 0x200;
constexpr std::uint32_t kMaxBlock = 0x10000;
constexpr std::uint32_t kMaxBlocks = 1u << 16;
constexpr std::uint64_t kMaxNameLength = 512;  // chmlib's own path limit

std::uint64_t Le(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Section 0's data: given in version 3 headers, else right after the directory.
std::uint64_t ContentOffset(const std::uint8_t* itsf) {
    const std::uint64_t dirOffset = Le(itsf + 0x48, 8);
    return Le(itsf + 4, 4) >= 3 ? Le(itsf + 0x58, 8) : dirOffset + Le(itsf + 0x50, 8);
}

bool ReadAt(int fd, std::uint64_t offset, std::uint8_t* to, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, to + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The directory's variable-length numbers: 7 bits a byte, high bit = more.
bool EncInt(const std::uint8_t*& at, const std::uint8_t* end, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < 9 && at < end; ++i) {
        const std::uint8_t c = *at++;
        value = (value << 7) | (c & 0x7F);
        if ((c & 0x80) == 0) return true;
    }
    return false;
}

bool Refuse(std::string& error, const char* why) {
    error = why;
    return false;
}

// Where a directory entry's data lies: section, offset, length.
struct Object {
    std::uint64_t section = 0, offset = 0, length = 0;
};

bool MayBeNamed(const std::uint8_t* name, std::uint64_t length, std::string_view wanted) {
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(name, 0, length));
    if (nul) length = static_cast<std::uint64_t>(nul - name);
    if (length != wanted.size()) return false;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const auto c = static_cast<unsigned char>(wanted[i]);
        if (name[i] < 0x80 && std::tolower(name[i]) != std::tolower(c)) return false;
    }
    return true;
}

// The two records that set up chmlib's decompressor. chmlib takes the
// window and its block cache from them without bounds: a damaged one makes
// it divide by zero, ask for gigabytes or use a decompressor it failed to
// make. The checks are the ranges the compressed format allows.
constexpr std::string_view kControlData = "::DataSpace/Storage/MSCompressed/ControlData";
constexpr std::string_view kResetTable =
    "::DataSpace/Storage/MSCompressed/Transform/"
    "{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable";

// Which entry of a name chmlib picks depends on the path it walks through
// the branch blocks, so every entry that it could take for one of these
// names must pass; a help compiler writes each of them once.
class DecompressionRecords {
  public:
    DecompressionRecords(int fd, std::uint64_t content, std::uint64_t fileSize)
        : fd_(fd), content_(content), fileSize_(fileSize) {}

    bool Check(const std::uint8_t* name, std::uint64_t nameLength, const Object& o,
               std::string& error) const {
        if (MayBeNamed(name, nameLength, kControlData)) return CheckControl(o, error);
        if (MayBeNamed(name, nameLength, kResetTable)) return CheckReset(o, error);
        return true;
    }

  private:
    // chmlib reads an object as stored only in section 0 (its number cut to
    // an int); any other section goes to the decompressor, which is not set
    // up yet while these two are read. The whole record must be in the file:
    // chmlib divides by what it read even when the read fell short.
    bool Read(const Object& o, std::uint8_t* to, std::size_t size) const {
        return (o.section & 0xFFFFFFFFu) == 0 && o.length >= size && content_ <= fileSize_ &&
               o.offset <= fileSize_ - content_ && o.length <= fileSize_ - content_ - o.offset &&
               ReadAt(fd_, content_ + o.offset, to, size);
    }

    bool CheckControl(const Object& o, std::string& error) const {
        std::uint8_t record[0x18] = {};
        if (!Read(o, record, sizeof record)) return Refuse(error, "unreadable compression record");
        const auto version = static_cast<std::uint32_t>(Le(record + 0x08, 4));
        // In 32 bits, as chmlib computes them.
        auto resetInterval = static_cast<std::uint32_t>(Le(record + 0x0C, 4));
        auto windowSize = static_cast<std::uint32_t>(Le(record + 0x10, 4));
        const auto windowsPerReset = static_cast<std::uint32_t>(Le(record + 0x14, 4));
        if (version == 2) {
            resetInterval *= 0x8000u;
            windowSize *= 0x8000u;
        }
        const bool powerOfTwo = windowSize != 0 && (windowSize & (windowSize - 1)) == 0;
        if (std::memcmp(record + 4, "LZXC", 4) != 0 || (version != 1 && version != 2) ||
            !powerOfTwo || windowSize < (1u << 15) || windowSize > (1u << 21) ||
            resetInterval == 0 || resetInterval % (windowSize / 2) != 0 || windowsPerReset == 0 ||
            std::uint64_t{resetInterval / (windowSize / 2)} * windowsPerReset > kMaxBlocks)
            return Refuse(error, "bad compression record");
        return true;
    }

    bool CheckReset(const Object& o, std::string& error) const {
        std::uint8_t table[0x28] = {};
        if (!Read(o, table, sizeof table)) return Refuse(error, "unreadable reset table");
        const std::uint64_t blockLength = Le(table + 0x20, 8);
        if (blockLength == 0 || blockLength > kMaxBlock) return Refuse(error, "bad reset table");
        return true;
    }

    int fd_;
    std::uint64_t content_, fileSize_;
};

constexpr char kContentName[] = "::DataSpace/Storage/MSCompressed/Content";
constexpr std::uint64_t kInputSlack = 6144;  // chmlib's room past a block for its input

}  // namespace

// chmlib reads the compressed bytes of the block it was asked for into a
// buffer of the block length plus 6144, taking their length from the reset
// table without a check (it checks only the blocks it decodes on the way).
// So before a compressed read, every block it will ask for is measured here
// as chmlib measures it, and the read stops before one that would not fit.
class ChmFile::CompressedBlocks {
  public:
    // Null when chmlib would not decompress at all (its own conditions).
    static std::unique_ptr<CompressedBlocks> Make(chmFile* handle, int fd) {
        chmUnitInfo reset{}, content{}, control{};
        const std::string resetName(kResetTable), controlName(kControlData);
        if (::chm_resolve_object(handle, resetName.c_str(), &reset) != CHM_RESOLVE_SUCCESS ||
            reset.space == CHM_COMPRESSED ||
            ::chm_resolve_object(handle, kContentName, &content) != CHM_RESOLVE_SUCCESS ||
            content.space == CHM_COMPRESSED ||
            ::chm_resolve_object(handle, controlName.c_str(), &control) != CHM_RESOLVE_SUCCESS ||
            control.space == CHM_COMPRESSED)
            return nullptr;
        std::uint8_t itsf[0x60] = {}, table[0x28] = {};
        if (!ReadAt(fd, 0, itsf, sizeof itsf)) return nullptr;
        auto blocks = std::unique_ptr<CompressedBlocks>(new CompressedBlocks(fd));
        blocks->data_ = ContentOffset(itsf);
        if (reset.length < sizeof table ||
            !ReadAt(fd, blocks->data_ + reset.start, table, sizeof table) || Le(table, 4) != 2)
            return nullptr;
        blocks->count_ = static_cast<std::uint32_t>(Le(table + 0x04, 4));
        blocks->table_ = blocks->data_ + reset.start + Le(table + 0x0C, 4);
        blocks->compressedLength_ = Le(table + 0x18, 8);
        blocks->blockLength_ = Le(table + 0x20, 8);
        return blocks->blockLength_ == 0 ? nullptr : std::move(blocks);
    }

    // How many of the length bytes from start chmlib may be asked for.
    std::uint64_t SafeLength(std::uint64_t start, std::uint64_t length) const {
        std::uint64_t done = 0;
        while (done < length) {
            const std::uint64_t at = start + done;  // wraps as chmlib's sum does
            if (!Fits(at / blockLength_)) break;
            done += blockLength_ - at % blockLength_;
        }
        return std::min(done, length);
    }

  private:
    explicit CompressedBlocks(int fd) : fd_(fd) {}

    // A bound chmlib cannot read fails its read, and the block with it.
    bool Fits(std::uint64_t block) const {
        std::uint8_t bytes[8];
        const std::uint64_t entry = table_ + block * 8;
        if (!ReadAt(fd_, entry, bytes, 8)) return true;
        const std::uint64_t start = Le(bytes, 8);
        std::uint64_t end = compressedLength_;
        if (block < static_cast<std::uint32_t>(count_ - 1)) {
            if (!ReadAt(fd_, entry + 8, bytes, 8)) return true;
            end = Le(bytes, 8);
        }
        const auto length = static_cast<std::int64_t>(end - start);
        return length >= 0 && static_cast<std::uint64_t>(length) <= blockLength_ + kInputSlack;
    }

    int fd_;
    std::uint64_t data_ = 0, table_ = 0, compressedLength_ = 0, blockLength_ = 0;
    std::uint32_t count_ = 0;
};

bool ChmDirectoryIsSafe(int fd, std::string& error) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return Refuse(error, std::strerror(errno));
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);

    std::uint8_t itsf[0x60] = {};
    if (fileSize < 0x60 || !ReadAt(fd, 0, itsf, 0x60)) return Refuse(error, "file too short");
    if (std::memcmp(itsf, "ITSF", 4) != 0) return Refuse(error, "not a CHM file");
    const std::uint64_t dirOffset = Le(itsf + 0x48, 8);
    const std::uint64_t content = ContentOffset(itsf);

    std::uint8_t itsp[0x54] = {};
    if (dirOffset > fileSize || fileSize - dirOffset < sizeof itsp ||
        !ReadAt(fd, dirOffset, itsp, sizeof itsp) || std::memcmp(itsp, "ITSP", 4) != 0)
        return Refuse(error, "no directory");
    const auto headerLength = static_cast<std::uint32_t>(Le(itsp + 0x08, 4));
    const auto blockLength = static_cast<std::uint32_t>(Le(itsp + 0x10, 4));
    auto indexRoot = static_cast<std::int32_t>(Le(itsp + 0x1C, 4));
    // Without branch blocks chmlib starts at the first leaf block.
    if (indexRoot < 0) indexRoot = static_cast<std::int32_t>(Le(itsp + 0x20, 4));
    const auto blocks = static_cast<std::uint32_t>(Le(itsp + 0x2C, 4));
    if (blockLength < kMinBlock || blockLength > kMaxBlock || blocks == 0 || blocks > kMaxBlocks)
        return Refuse(error, "bad directory header");
    const std::uint64_t first = dirOffset + headerLength;
    if (first > fileSize || (fileSize - first) / blockLength < blocks)
        return Refuse(error, "directory runs past the end of the file");

    // Every block's entries must end inside its used part, and the branch
    // blocks must form a tree: chmlib walks from the root without counting
    // its steps, and reads an entry that begins in the used part to its end,
    // wherever that is.
    std::vector<std::vector<std::uint32_t>> children(blocks);
    const DecompressionRecords records(fd, content, fileSize);
    std::vector<std::uint8_t> block(blockLength);
    for (std::uint32_t n = 0; n < blocks; ++n) {
        if (!ReadAt(fd, first + std::uint64_t{n} * blockLength, block.data(), blockLength))
            return Refuse(error, "cannot read the directory");
        const bool branch = std::memcmp(block.data(), "PMGI", 4) == 0;
        const bool leaf = std::memcmp(block.data(), "PMGL", 4) == 0;
        if (!branch && !leaf) continue;  // chmlib stops at such a block itself
        const std::uint32_t headerSize = branch ? 8 : 20;
        const std::uint64_t freeSpace = Le(block.data() + 4, 4);
        if (freeSpace > blockLength - headerSize) return Refuse(error, "bad directory block");
        const std::uint8_t* at = block.data() + headerSize;
        const std::uint8_t* end = block.data() + blockLength - freeSpace;
        while (at < end) {
            std::uint64_t nameLength = 0;
            if (!EncInt(at, end, nameLength) || nameLength > kMaxNameLength ||
                nameLength > static_cast<std::uint64_t>(end - at))
                return Refuse(error, "bad directory entry");
            const std::uint8_t* name = at;
            at += nameLength;
            if (leaf) {
                Object o;
                if (!EncInt(at, end, o.section) || !EncInt(at, end, o.offset) ||
                    !EncInt(at, end, o.length))
                    return Refuse(error, "bad directory entry");
                if (!records.Check(name, nameLength, o, error)) return false;
                continue;
            }
            std::uint64_t child = 0;
            if (!EncInt(at, end, child)) return Refuse(error, "bad directory entry");
            if (child >= blocks) return Refuse(error, "directory entry points outside");
            children[n].push_back(static_cast<std::uint32_t>(child));
        }
    }
    // -1 is "no block" to chmlib; any other negative number becomes an
    // offset before the directory.
    if (indexRoot == -1) return true;
    if (indexRoot < 0) return Refuse(error, "bad index root");
    if (static_cast<std::uint32_t>(indexRoot) >= blocks) return Refuse(error, "bad index root");

    // Depth-first from the root; meeting a block still on the path is a loop.
    enum : std::uint8_t { kNew, kOnPath, kDone };
    std::vector<std::uint8_t> state(blocks, kNew);
    std::vector<std::pair<std::uint32_t, std::size_t>> path{{indexRoot, 0}};
    state[static_cast<std::size_t>(indexRoot)] = kOnPath;
    while (!path.empty()) {
        auto& [node, next] = path.back();
        if (next == children[node].size()) {
            state[node] = kDone;
            path.pop_back();
            continue;
        }
        const std::uint32_t child = children[node][next++];
        if (state[child] == kOnPath) return Refuse(error, "the directory loops");
        if (state[child] == kNew) {
            state[child] = kOnPath;
            path.emplace_back(child, 0);
        }
    }
    return true;
}

std::unique_ptr<ChmFile> ChmFile::Open(const std::string& path, std::string& error) {
    // Non-blocking, so a FIFO under the document's name cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) error = "not a regular file";
    ok = ok && ChmDirectoryIsSafe(fd, error);
    // chmlib opens by name; through /proc it gets the very file checked here.
    const std::string checked = "/proc/self/fd/" + std::to_string(fd);
    chmFile* handle = nullptr;
    if (ok) {
        handle = ::chm_open(::access(checked.c_str(), R_OK) == 0 ? checked.c_str() : path.c_str());
        if (!handle) error = "chmlib cannot open it";
    }
    if (!handle) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<ChmFile> file(new ChmFile(handle, fd));
    file->blocks_ = CompressedBlocks::Make(handle, fd);
    file->ReadSystem();
    return file;
}

ChmFile::ChmFile(chmFile* handle, int fd) : handle_(handle), fd_(fd) {}

ChmFile::~ChmFile() {
    ::chm_close(handle_);
    ::close(fd_);
}

bool ChmFile::Read(std::string_view path, std::string& bytes, bool* truncated,
                   std::size_t maxBytes) {
    bytes.clear();
    if (truncated) *truncated = false;
    std::string name(path);
    if (name.empty() || name.size() > kMaxNameLength || name.find('\0') != std::string::npos)
        return false;
    if (name.front() != '/') name.insert(name.begin(), '/');
    chmUnitInfo unit{};
    if (::chm_resolve_object(handle_, name.c_str(), &unit) != CHM_RESOLVE_SUCCESS) return false;
    std::uint64_t wanted = std::min<std::uint64_t>(unit.length, maxBytes);
    if (truncated) *truncated = unit.length > maxBytes;
    if (unit.space == CHM_COMPRESSED)
        wanted = blocks_ ? blocks_->SafeLength(unit.start, wanted) : 0;
    bytes.resize(static_cast<std::size_t>(wanted));
    std::uint64_t done = 0;
    while (done < wanted) {
        const LONGINT64 n = ::chm_retrieve_object(
            handle_, &unit, reinterpret_cast<unsigned char*>(bytes.data()) + done, done,
            static_cast<LONGINT64>(wanted - done));
        if (n <= 0) break;
        done += static_cast<std::uint64_t>(n);
    }
    // A damaged compressed stream gives what could be decompressed.
    if (done < wanted && truncated) *truncated = true;
    bytes.resize(static_cast<std::size_t>(done));
    return done > 0 || unit.length == 0;
}

void ChmFile::ReadSystem() {
    std::string system;
    if (!Read("/#SYSTEM", system, nullptr, 64 * 1024) || system.size() < 4) return;
    // A version word, then records of (code, length, data); strings end in NUL.
    std::size_t at = 4;
    while (at + 4 <= system.size()) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(system.data() + at);
        const auto code = static_cast<unsigned>(Le(p, 2));
        const auto size = static_cast<std::size_t>(Le(p + 2, 2));
        if (size > system.size() - at - 4) break;
        std::string value(system.data() + at + 4, size);
        value.resize(std::strlen(value.c_str()));
        if (code == 0) contentsFile_ = value;
        if (code == 1) indexFile_ = value;
        if (code == 2) defaultTopic_ = value;
        if (code == 3) title_ = value;
        at += 4 + size;
    }
}

}  // namespace ovlanta
