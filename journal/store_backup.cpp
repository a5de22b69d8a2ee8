// The backup of a whole journal to one file, and its import.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "journal/backup_format.h"
#include "journal/entry_rules.h"
#include "journal/store_impl.h"

namespace ovlanta::journal {
namespace {

Failure FileFailure(int err, const std::string& file) {
    Fault kind = Fault::Io;
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            kind = Fault::FolderMissing;
            break;
        case EACCES:
        case EPERM:
        case EROFS:
            kind = Fault::ReadOnly;
            break;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            kind = Fault::DiskFull;
            break;
        case EISDIR:
            kind = Fault::IsFolder;
            break;
        default:
            break;
    }
    return {kind, file, std::strerror(err)};
}

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string Folder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Status Store::ExportBackup(const std::string& path) const {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Failure{Fault::IsFolder, path, "a folder has the backup's name"};
    // Written under a temporary name and renamed over path when whole: an
    // older backup there is never left half-replaced.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return FileFailure(errno, path);
    fchmod(fd, 0600);
    Failure failure;
    const auto writeOrFail = [&](const std::string& data) {
        if (failure.kind == Fault::None && !WriteAll(fd, data)) failure = FileFailure(errno, path);
    };
    Status read = impl_->Read([&]() -> Failure {
        writeOrFail(BackupHead());
        Stmt row(impl_->db.get(), impl_->EntrySelect("ORDER BY e.id"));
        std::string chunk;
        bool first = true;
        int rc = SQLITE_ROW;
        while (failure.kind == Fault::None && (rc = row.step()) == SQLITE_ROW) {
            Entry entry;
            rc = ReadEntry(impl_->db.get(), row, entry);
            if (rc != SQLITE_OK) break;
            if (!first) chunk += ",\n";
            first = false;
            AppendBackupEntry(chunk, entry);
            if (chunk.size() > (1 << 20)) {
                writeOrFail(chunk);
                chunk.clear();
            }
        }
        if (failure.kind != Fault::None) return failure;
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) return impl_->Fail(rc);
        writeOrFail(chunk);
        writeOrFail(BackupTail());
        return failure;
    });
    if (read && fsync(fd) != 0) read = FileFailure(errno, path);
    close(fd);
    if (read && rename(temp.c_str(), path.c_str()) != 0) read = FileFailure(errno, path);
    if (!read) {
        unlink(temp.c_str());
        return read;
    }
    const int dir = open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {};
}

Result<int> Store::ImportBackup(const std::string& path) {
    const auto refuse = [&](std::string why) { return Failure{Fault::BadBackup, path, why}; };
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FileFailure(errno, path);
    struct stat st {};
    std::string text;
    Failure failure;
    if (fstat(fd, &st) != 0) {
        failure = FileFailure(errno, path);
    } else if (S_ISDIR(st.st_mode)) {
        failure = Failure{Fault::IsFolder, path, "a folder, not a backup"};
    } else if (!S_ISREG(st.st_mode)) {
        failure = refuse("not a regular file");
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxBackupBytes) {
        failure = refuse("larger than the size limit");
    } else {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                failure = FileFailure(errno, path);
                break;
            }
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (failure.kind == Fault::None && done != text.size())
            failure = refuse("the file changed while it was read");
    }
    close(fd);
    if (failure.kind != Fault::None) return failure;

    Result<std::vector<Entry>> parsed = ParseBackup(text);
    if (!parsed) return refuse(parsed.failure().detail);
    int added = 0;
    sqlite3* db = impl_->db.get();
    Status written = impl_->Write([&]() -> Failure {
        Stmt known(db, "SELECT 1 FROM entry WHERE uid = ?1");
        for (Entry& entry : *parsed) {
            known.reset();
            known.bind(1, entry.uid);
            int rc = known.step();
            if (rc == SQLITE_ROW) continue;
            if (rc != SQLITE_DONE) return impl_->Fail(rc);
            rc = WriteEntry(db, entry, false);
            if (rc != SQLITE_OK) return impl_->Fail(rc);
            ++added;
        }
        return {};
    });
    if (!written) return written.failure();
    return added;
}

}  // namespace ovlanta::journal
