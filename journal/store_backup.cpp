// The backup of a whole journal to one file, and its import.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "journal/backup_format.h"
#include "journal/entry_rules.h"
#include "journal/schema.h"
#include "journal/store_impl.h"
#include "media/file_bytes.h"

namespace ovlanta::journal {
namespace {

// An entry's photos after its other members, each file read from the
// journal a piece at a time; whatever is gathered goes out through flush as
// it grows, so a photo is never held whole.
int AppendPhotos(sqlite3* db, std::int64_t entryId, std::string& chunk,
                 const std::function<bool()>& flush, bool& any) {
    Stmt rows(db,
              "SELECT id, width, height, length(bytes), thumbnail FROM photo "
              "WHERE entry_id = ?1 ORDER BY position, id");
    rows.bind(1, entryId);
    int rc = SQLITE_ROW;
    std::string piece;
    while ((rc = rows.step()) == SQLITE_ROW) {
        const std::int64_t size = rows.integer(3);
        AppendPhotoHead(chunk, !any, static_cast<int>(rows.integer(1)),
                        static_cast<int>(rows.integer(2)), size, rows.blob(4));
        any = true;
        BlobHandle blob(db, "photo", "bytes", rows.integer(0), false);
        for (std::int64_t at = 0; at < size; at += static_cast<std::int64_t>(kPhotoPiece)) {
            piece.resize(static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(kPhotoPiece), size - at)));
            rc = blob.Read(at, piece.data(), static_cast<int>(piece.size()));
            if (rc != SQLITE_OK) return rc;
            AppendPhotoPiece(chunk, at == 0, piece);
            if (!flush()) return SQLITE_OK;
        }
        AppendPhotoTail(chunk);
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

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
            // Written out once past a megabyte; false once the export is to stop.
            const auto flush = [&] {
                if (chunk.size() > (1 << 20)) {
                    writeOrFail(chunk);
                    chunk.clear();
                }
                return failure.kind == Fault::None && !cancelled();
            };
            const bool photos = impl_->version >= kPhotoVersion;
            while (failure.kind == Fault::None && (rc = row.step()) == SQLITE_ROW) {
                Entry entry;
                rc = ReadEntry(impl_->db.get(), row, entry);
                if (rc != SQLITE_OK) break;
                if (done > 0) chunk += ",\n";
                AppendBackupEntryOpen(chunk, entry);
                bool hadPhotos = false;
                if (photos) rc = AppendPhotos(impl_->db.get(), entry.id, chunk, flush, hadPhotos);
                if (rc != SQLITE_OK) break;
                AppendBackupEntryClose(chunk, hadPhotos);
                flush();
                ++done;
                if (control.progress) control.progress(done, std::max(done, total));
                if (cancelled()) return Failure{Fault::Cancelled, path, "cancelled"};
            }
            if (failure.kind != Fault::None) return failure;
            if (cancelled()) return Failure{Fault::Cancelled, path, "cancelled"};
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
    // Each entry new to the journal is written as it is read, its photos'
    // files a piece at a time straight into their rows.
    class Sink : public BackupSink {
      public:
        Sink(Store::Impl& impl, std::int64_t& added)
            : impl_(impl),
              db_(impl.db.get()),
              known_(db_, "SELECT 1 FROM entry WHERE uid = ?1"),
              dayTaken_(db_, "SELECT 1 FROM entry WHERE day = ?1"),
              added_(added) {}
        Failure TakeEntry(Entry& entry) override {
            known_.reset();
            known_.bind(1, entry.uid);
            int rc = known_.step();
            if (rc == SQLITE_ROW) return {};  // already here: left at id 0
            if (rc != SQLITE_DONE) return impl_.Fail(rc);
            // A day whose card the journal holds already keeps that one; the
            // other comes in as a plain reading.
            if (!entry.day.empty()) {
                dayTaken_.reset();
                dayTaken_.bind(1, entry.day);
                rc = dayTaken_.step();
                if (rc == SQLITE_ROW) entry.day.clear();
                if (rc != SQLITE_ROW && rc != SQLITE_DONE) return impl_.Fail(rc);
            }
            rc = WriteEntry(db_, entry, false);
            if (rc != SQLITE_OK) return impl_.Fail(rc);
            ++added_;
            return {};
        }
        Failure PhotoBegin(std::int64_t entryId, int position, const NewPhoto& photo,
                           std::int64_t bytes) override {
            blob_.reset();
            if (entryId == 0) return {};
            std::int64_t id = 0;
            int rc = InsertPhoto(db_, entryId, position, photo, bytes, id);
            if (rc == SQLITE_OK) {
                blob_ = std::make_unique<BlobHandle>(db_, "photo", "bytes", id, true);
                rc = blob_->code();
            }
            at_ = 0;
            return rc == SQLITE_OK ? Failure{} : impl_.Fail(rc);
        }
        Failure PhotoBytes(std::string_view bytes) override {
            if (!blob_) return {};
            const int rc = blob_->Write(at_, bytes.data(), static_cast<int>(bytes.size()));
            at_ += static_cast<std::int64_t>(bytes.size());
            return rc == SQLITE_OK ? Failure{} : impl_.Fail(rc);
        }
        Failure PhotoEnd() override {
            blob_.reset();
            return {};
        }
        Failure TakeCardNote(CardNote& note) override { return impl_.MergeCardNote(note); }

      private:
        Store::Impl& impl_;
        sqlite3* db_;
        Stmt known_;
        Stmt dayTaken_;
        std::int64_t& added_;
        std::unique_ptr<BlobHandle> blob_;
        std::int64_t at_ = 0;
    };
    // One transaction for the whole file: the lot is committed only once the
    // file has been read to its end; any refusal, failure or cancel rolls
    // all of it back.
    Status written = Write([&]() -> Failure {
        try {
            Sink sink(*this, added);
            BackupBytes bytes(fd, control.cancel);
            return ReadBackup(bytes, sink, control, total);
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
