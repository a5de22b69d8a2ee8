// The backup of a whole journal to one file, and its import.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "journal/backup_format.h"
#include "journal/entry_rules.h"
#include "journal/store_impl.h"
#include "media/file_bytes.h"

namespace ovlanta::journal {

Status Store::ExportBackup(const std::string& path, const BackupControl& control) const {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Failure{Fault::IsFolder, path, "a folder has the backup's name"};
    // Written under a temporary name and renamed over path when whole: an
    // older backup there is never left half-replaced, and a cancelled or
    // failed export leaves nothing behind.
    SafeFile file(path);
    if (file.Error() != 0) return ErrnoFailure(file.Error(), path);
    Failure failure;
    const auto writeOrFail = [&](const std::string& data) {
        if (failure.kind == Fault::None && !file.Write(data))
            failure = ErrnoFailure(file.Error(), path);
    };
    const auto cancelled = [&] {
        return control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed);
    };
    Status read = impl_->Read([&]() -> Failure {
        try {
            Stmt count(impl_->db.get(), "SELECT count(*) FROM entry");
            int rc = count.step();
            if (rc != SQLITE_ROW) return impl_->Fail(rc);
            const std::int64_t total = count.integer(0);
            if (control.progress) control.progress(0, total);
            writeOrFail(BackupHead());
            Stmt row(impl_->db.get(), impl_->EntrySelect("ORDER BY e.id"));
            std::string chunk;
            std::int64_t done = 0;
            while (failure.kind == Fault::None && (rc = row.step()) == SQLITE_ROW) {
                Entry entry;
                rc = ReadEntry(impl_->db.get(), row, entry);
                if (rc != SQLITE_OK) break;
                if (done > 0) chunk += ",\n";
                AppendBackupEntry(chunk, entry);
                if (chunk.size() > (1 << 20)) {
                    writeOrFail(chunk);
                    chunk.clear();
                }
                ++done;
                if (control.progress) control.progress(done, std::max(done, total));
                if (cancelled()) return Failure{Fault::Cancelled, path, "cancelled"};
            }
            if (failure.kind != Fault::None) return failure;
            if (rc != SQLITE_DONE && rc != SQLITE_ROW) return impl_->Fail(rc);
            writeOrFail(chunk);
            std::vector<CardNote> notes;
            if (impl_->version >= 5) {
                Stmt note(impl_->db.get(), "SELECT card, text FROM card_note ORDER BY card");
                while ((rc = note.step()) == SQLITE_ROW) {
                    if (!note.textView(1).empty())
                        notes.push_back({static_cast<int>(note.integer(0)), note.text(1), 0});
                }
                if (rc != SQLITE_DONE) return impl_->Fail(rc);
            }
            writeOrFail(BackupTail(notes));
            return failure;
        } catch (const std::bad_alloc&) {
            return Failure{Fault::Io, path, "out of memory"};
        }
    });
    if (read && cancelled()) read = Failure{Fault::Cancelled, path, "cancelled"};
    if (read && !file.Commit()) read = ErrnoFailure(file.Error(), path);
    return read;
}

Result<std::int64_t> Store::ImportBackup(const std::string& path, const BackupControl& control) {
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer, and
    // is then refused as not a regular file.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return ErrnoFailure(errno, path);
    struct stat st {};
    Failure failure;
    if (fstat(fd, &st) != 0) {
        failure = ErrnoFailure(errno, path);
    } else if (S_ISDIR(st.st_mode)) {
        failure = Failure{Fault::IsFolder, path, "a folder, not a backup"};
    } else if (!S_ISREG(st.st_mode)) {
        failure = Failure{Fault::BadBackup, path, "not a regular file"};
    }
    std::int64_t added = 0;
    if (failure.kind == Fault::None) {
        try {
            failure = impl_->Import(fd, control, added);
        } catch (const std::bad_alloc&) {
            failure = Failure{Fault::Io, {}, "out of memory"};
        }
    }
    close(fd);
    if (failure.kind != Fault::None) {
        // The journal's own failures name the journal; the rest, the backup.
        if (failure.file.empty()) failure.file = path;
        return failure;
    }
    return added;
}

Failure Store::Impl::MergeCardNote(const CardNote& note) {
    // Nothing the reader wrote is lost: a note that differs from the one
    // here goes under it.
    sqlite3* handle = db.get();
    Stmt find(handle, "SELECT text, revision FROM card_note WHERE card = ?1");
    find.bind(1, std::int64_t{note.card});
    int rc = find.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail(rc);
    const std::string held = rc == SQLITE_ROW ? find.text(0) : std::string();
    const std::int64_t revision = rc == SQLITE_ROW ? find.integer(1) : 0;
    if (note.text.empty() || held.find(note.text) != std::string::npos) return {};
    const std::string merged = held.empty() ? note.text : held + "\n\n" + note.text;
    if (std::string why = CheckCardNote(note.card, merged); !why.empty())
        return {Fault::BadBackup, {}, "card note: " + why};
    Stmt put(handle, "INSERT OR REPLACE INTO card_note(card, text, revision) VALUES (?1, ?2, ?3)");
    put.bind(1, std::int64_t{note.card}).bind(2, merged).bind(3, revision + 1);
    rc = put.step();
    return rc == SQLITE_DONE ? Failure{} : Fail(rc);
}

Failure Store::Impl::Import(int fd, const BackupControl& control, std::int64_t& added) {
    // A first quick pass counts the entries, for the progress alone.
    std::int64_t total = 0;
    {
        BackupBytes counting(fd, control.cancel);
        if (control.progress) control.progress(0, 0);
        total = CountBackupEntries(counting);
        if (counting.Stopped() == BackupBytes::Stop::Cancelled)
            return {Fault::Cancelled, {}, "cancelled"};
        if (counting.Stopped() == BackupBytes::Stop::ReadError)
            return ErrnoFailure(counting.ReadErrno(), {});
        if (lseek(fd, 0, SEEK_SET) != 0) return ErrnoFailure(errno, {});
    }
    sqlite3* handle = db.get();
    // One transaction for the whole file: each entry is written as it is
    // read, and the lot is committed only once the file has been read to its
    // end; any refusal, failure or cancel rolls all of it back.
    Status written = Write([&]() -> Failure {
        try {
            Stmt known(handle, "SELECT 1 FROM entry WHERE uid = ?1");
            Stmt dayTaken(handle, "SELECT 1 FROM entry WHERE day = ?1");
            BackupBytes bytes(fd, control.cancel);
            return ReadBackup(
                bytes,
                [&](Entry& entry) -> Failure {
                    known.reset();
                    known.bind(1, entry.uid);
                    int rc = known.step();
                    if (rc == SQLITE_ROW) return {};
                    if (rc != SQLITE_DONE) return Fail(rc);
                    // A day whose card the journal holds already keeps that
                    // one; the other comes in as a plain reading.
                    if (!entry.day.empty()) {
                        dayTaken.reset();
                        dayTaken.bind(1, entry.day);
                        rc = dayTaken.step();
                        if (rc == SQLITE_ROW) entry.day.clear();
                        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Fail(rc);
                    }
                    rc = WriteEntry(handle, entry, false);
                    if (rc != SQLITE_OK) return Fail(rc);
                    ++added;
                    return {};
                },
                [&](CardNote& note) { return MergeCardNote(note); }, control, total);
        } catch (const std::bad_alloc&) {
            return {Fault::Io, {}, "out of memory"};
        }
    });
    if (!written) {
        added = 0;
        return written.failure();
    }
    return {};
}

}  // namespace ovlanta::journal
