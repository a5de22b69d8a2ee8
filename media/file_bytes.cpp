#include "media/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

namespace ovlanta {
namespace {

struct Closer {
    int fd;
    ~Closer() {
        if (fd >= 0) ::close(fd);
    }
};

FileFault FaultOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return FileFault::NotFound;
        case EACCES:
        case EPERM:
            return FileFault::NoAccess;
        case EISDIR:
            return FileFault::NotAFile;
        case ENOMEM:
            return FileFault::NoMemory;
        default:
            return FileFault::ReadFailed;
    }
}

// A failure's reason and its kind, set together.
struct Failure {
    std::string& reason;
    FileFault fault = FileFault::None;
    void Set(FileFault kind, std::string text) {
        fault = kind;
        reason = std::move(text);
    }
    void SetErrno(int error) { Set(FaultOf(error), std::strerror(error)); }
};

// The file opened for reading when it is a regular file; -1 with the reason
// otherwise.
int OpenRegular(const std::string& path, struct stat& info, Failure& failure) {
    // Non-blocking, so a FIFO under the file's name cannot hang the open;
    // regular files read the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        failure.SetErrno(errno);
        return -1;
    }
    Closer closer{fd};
    if (::fstat(fd, &info) != 0) {
        failure.SetErrno(errno);
        return -1;
    }
    if (S_ISDIR(info.st_mode)) {
        failure.SetErrno(EISDIR);
        return -1;
    }
    // A FIFO or a device (/dev/zero) would never end.
    if (!S_ISREG(info.st_mode)) {
        failure.Set(FileFault::NotAFile, "not a regular file");
        return -1;
    }
    closer.fd = -1;
    return fd;
}

// One read, retried when a signal cuts it short; -1 with the reason on error.
ssize_t ReadSome(int fd, char* into, std::size_t room, Failure& failure) {
    for (;;) {
        const ssize_t n = ::read(fd, into, room);
        if (n >= 0 || errno != EINTR) {
            if (n < 0) failure.SetErrno(errno);
            return n;
        }
    }
}

// Shared by both kinds of buffer: a byte vector for the decoders, a string
// for the texts.
template <typename Buffer>
bool ReadInto(const std::string& path, std::size_t maxBytes, Buffer& bytes, Failure& failure) {
    bytes.clear();
    struct stat info {};
    const int fd = OpenRegular(path, info, failure);
    if (fd < 0) return false;
    const Closer closer{fd};
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        failure.Set(FileFault::TooLarge, "file is too large");
        return false;
    }
    // Read to the end rather than to the size fstat gave: files under /proc
    // say 0 and still have bytes (or a read error) to give, and a file may
    // grow while it is read.
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    char more[65536];
    for (;;) {
        const bool full = done == bytes.size();
        char* into = full ? more : reinterpret_cast<char*>(bytes.data()) + done;
        const std::size_t room = full ? sizeof more : bytes.size() - done;
        const ssize_t n = ReadSome(fd, into, room, failure);
        if (n < 0) {
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        const auto got = static_cast<std::size_t>(n);
        if (full) {
            if (got > maxBytes - done) {
                failure.Set(FileFault::TooLarge, "file is too large");
                bytes.clear();
                return false;
            }
            bytes.insert(bytes.end(), more, more + got);
        }
        done += got;
    }
    bytes.resize(done);
    return true;
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::size_t maxBytes,
                     std::vector<std::uint8_t>& bytes, std::string& reason, FileFault* fault) {
    Failure failure{reason};
    const bool ok = ReadInto(path, maxBytes, bytes, failure);
    if (fault) *fault = failure.fault;
    return ok;
}

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                     std::string& reason, FileFault* fault) {
    Failure failure{reason};
    const bool ok = ReadInto(path, maxBytes, bytes, failure);
    if (fault) *fault = failure.fault;
    return ok;
}

bool ReadRegularFileUntil(const std::string& path, std::size_t maxBytes,
                          const std::function<bool(std::string_view)>& enough, std::string& bytes,
                          std::string& reason) {
    bytes.clear();
    Failure failure{reason};
    struct stat info {};
    const int fd = OpenRegular(path, info, failure);
    if (fd < 0) return false;
    const Closer closer{fd};
    char piece[4096];
    while (!enough(bytes)) {
        const ssize_t n = ReadSome(fd, piece, sizeof piece, failure);
        if (n < 0) {
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        if (static_cast<std::size_t>(n) > maxBytes - bytes.size()) {
            failure.Set(FileFault::TooLarge, "file is too large");
            bytes.clear();
            return false;
        }
        bytes.append(piece, static_cast<std::size_t>(n));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

// Six random letters and digits, as mkstemp would pick, which cannot take a
// mode of its own.
std::string TempSuffix() {
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string suffix = ".";
    for (int i = 0; i < 6; ++i) suffix += kChars[pick(random)];
    return suffix;
}

// 0, or the errno of the open or the fsync.
int SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

}  // namespace

SafeFile::SafeFile(std::string target, mode_t mode, Existing existing)
    : target_(std::move(target)), existing_(existing) {
    // A few tries, in case another writer drew the same name.
    for (int tries = 0; tries < 100; ++tries) {
        temp_ = target_ + TempSuffix();
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
        Fail(errno);
        temp_.clear();
    }
}

SafeFile::~SafeFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!placed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

bool SafeFile::Fail(int error) {
    if (error_ == 0) error_ = error;
    return false;
}

bool SafeFile::Write(std::string_view bytes) {
    if (error_ != 0 || fd_ < 0) return Fail(EBADF);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool SafeFile::Commit() {
    if (error_ != 0 || fd_ < 0) return Fail(EBADF);
    const int synced = ::fsync(fd_) == 0 ? 0 : errno;
    // close() may be the first to report a failed write-back (on NFS).
    const int closed = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    if (synced != 0) return Fail(synced);
    if (closed != 0) return Fail(closed);
    if (existing_ == Existing::Replace) {
        if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(errno);
        placed_ = true;
    } else {
        // link() refuses an existing name where rename() would replace it.
        if (::link(temp_.c_str(), target_.c_str()) != 0) return Fail(errno);
        // The target holds the file now; the temporary's name goes either way.
        ::unlink(temp_.c_str());
        placed_ = true;
    }
    const int folder = SyncFolder(FolderOf(target_));
    return folder == 0 || Fail(folder);
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    SafeFile file(path, 0666);
    return file.Write({reinterpret_cast<const char*>(bytes.data()), bytes.size()}) && file.Commit();
}

}  // namespace ovlanta
