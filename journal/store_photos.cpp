// Photos kept with their entries: added, listed, read and removed. A photo's
// file goes in and out in pieces through a blob handle, so SQLite never
// builds a second whole copy of it in memory.
#include <algorithm>
#include <new>
#include <string>

#include "journal/entry_rules.h"
#include "journal/schema.h"
#include "journal/store_impl.h"

namespace ovlanta::journal {

// Adds the photo's row with a zero-filled blob as long as the file, and puts the new row id in id
// only when the insert succeeds. Incremental blob writes cannot change a blob's length, so the
// room for the whole file has to be made here, before any of it is written.
int InsertPhoto(sqlite3* db, std::int64_t entryId, int position, const NewPhoto& photo,
                std::int64_t bytes, std::int64_t& id) {
    Stmt insert(db,
                "INSERT INTO photo(entry_id, position, width, height, thumbnail, bytes) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    // Parameter 6 takes no data, only a byte count. Space is reserved for the file, so the
    // caller's bytes are never bound as a second in-memory copy.
    insert.bind(1, entryId)
        .bind(2, std::int64_t{position})
        .bind(3, std::int64_t{photo.width})
        .bind(4, std::int64_t{photo.height})
        .bindBlob(5, photo.thumbnail)
        .bindZeroBlob(6, bytes);
    const int rc = insert.step();
    // Any step result other than SQLITE_DONE goes back to the caller unchanged, and the caller
    // maps it through Fail.
    if (rc != SQLITE_DONE) return rc;
    // The rowid is read straight after the step, before anything else on this connection can
    // insert and change it.
    id = sqlite3_last_insert_rowid(db);
    return SQLITE_OK;
}

// Lists an entry's photos with their sizes and thumbnails but not their files. length(bytes) gives
// each file's size in bytes, and the file itself is fetched separately through PhotoBytes.
Result<std::vector<Photo>> Store::Photos(std::int64_t entryId) const {
    std::vector<Photo> photos;
    // A journal below kPhotoVersion has no photo table, so it has no photos rather than a failure.
    if (impl_->version < kPhotoVersion) return photos;
    Status read = impl_->Read([&]() -> Failure {
        Stmt rows(impl_->db.get(),
                  "SELECT id, position, width, height, length(bytes), thumbnail FROM photo "
                  "WHERE entry_id = ?1 ORDER BY position, id");
        rows.bind(1, entryId);
        int rc = SQLITE_ROW;
        // rc is kept after the loop so that running out of rows (SQLITE_DONE) can be told apart
        // from a step error.
        while ((rc = rows.step()) == SQLITE_ROW) {
            Photo& p = photos.emplace_back();
            p.id = rows.integer(0);
            p.position = static_cast<int>(rows.integer(1));
            p.width = static_cast<int>(rows.integer(2));
            p.height = static_cast<int>(rows.integer(3));
            p.bytes = rows.integer(4);
            p.thumbnail = rows.blob(5);
        }
        return rc == SQLITE_DONE ? Failure{} : impl_->Fail(rc);
    });
    if (!read) return read.failure();
    return photos;
}

// Reads one photo's file through a read-only blob handle. Here SQLITE_ERROR from opening the
// handle means there is no such row, and any other code is a real failure.
Result<std::string> Store::PhotoBytes(std::int64_t photoId) const {
    std::string bytes;
    Status read = impl_->Read([&]() -> Failure {
        if (impl_->version < kPhotoVersion)
            return Failure{Fault::NoEntry, impl_->path, "no photo " + std::to_string(photoId)};
        BlobHandle blob(impl_->db.get(), "photo", "bytes", photoId, false);
        if (blob.code() == SQLITE_ERROR)
            return Failure{Fault::NoEntry, impl_->path, "no photo " + std::to_string(photoId)};
        if (blob.code() != SQLITE_OK) return impl_->Fail(blob.code());
        // The size is checked before the buffer is sized, so a stored length beyond kMaxPhotoBytes
        // is reported as damage and never drives a large allocation.
        if (blob.size() > kMaxPhotoBytes)
            return Failure{Fault::Damaged, impl_->path, "a photo larger than any kept"};
        // Running out of memory becomes an Io failure instead of an exception escaping the read.
        try {
            bytes.resize(static_cast<std::size_t>(blob.size()));
        } catch (const std::bad_alloc&) {
            return Failure{Fault::Io, impl_->path, "out of memory"};
        }
        // The whole file is read in one call. The int cast relies on the kMaxPhotoBytes check
        // above.
        const int rc = blob.Read(0, bytes.data(), static_cast<int>(bytes.size()));
        return rc == SQLITE_OK ? Failure{} : impl_->Fail(rc);
    });
    if (!read) return read.failure();
    return bytes;
}

// Checks the photo first, taking its leading bytes (substr gives fewer if the file is shorter than
// 8). In one write it then confirms the entry exists, enforces the photo limit, inserts the row,
// and streams the file in 1 MiB pieces. Cancellation is checked before each piece, and progress is
// reported after each.
Result<Photo> Store::AddPhoto(std::int64_t entryId, const NewPhoto& photo,
                              const BackupControl& control) {
    const auto size = static_cast<std::int64_t>(photo.bytes.size());
    const std::string why =
        CheckPhoto(photo.width, photo.height, size, photo.bytes.substr(0, 8), photo.thumbnail);
    if (!why.empty()) return Failure{Fault::Invalid, impl_->path, why};
    sqlite3* db = impl_->db.get();
    Photo added;
    // With no cancel flag the add can never be cancelled. The relaxed load only polls the flag and
    // orders nothing else.
    const auto cancelled = [&] {
        return control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed);
    };
    Status written;
    try {
        written = impl_->Write([&]() -> Failure {
            Stmt entry(db, "SELECT 1 FROM entry WHERE id = ?1");
            entry.bind(1, entryId);
            int rc = entry.step();
            if (rc == SQLITE_DONE)
                return Failure{Fault::NoEntry, impl_->path, "no entry " + std::to_string(entryId)};
            if (rc != SQLITE_ROW) return impl_->Fail(rc);
            // The next position is one past the highest, not the count. For example, if positions
            // 0 and 2 remain after a removal, the count is 2 and the new photo gets 3. With no
            // photos, coalesce gives 0.
            Stmt count(db,
                       "SELECT count(*), coalesce(max(position) + 1, 0) FROM photo "
                       "WHERE entry_id = ?1");
            count.bind(1, entryId);
            rc = count.step();
            if (rc != SQLITE_ROW) return impl_->Fail(rc);
            if (count.integer(0) >= kMaxPhotos)
                return Failure{Fault::Invalid, impl_->path,
                               "more than " + std::to_string(kMaxPhotos) + " photos"};
            added.position = static_cast<int>(count.integer(1));
            rc = InsertPhoto(db, entryId, added.position, photo, size, added.id);
            if (rc != SQLITE_OK) return impl_->Fail(rc);
            BlobHandle blob(db, "photo", "bytes", added.id, true);
            constexpr std::int64_t kPiece = 1 << 20;
            // For a 2.5 MiB file the writes are 1048576 bytes at 0, 1048576 at 1048576, and 524288
            // at 2097152. An empty file writes nothing and never calls progress.
            for (std::int64_t at = 0; at < size; at += kPiece) {
                if (cancelled()) return Failure{Fault::Cancelled, impl_->path, "cancelled"};
                const auto n = static_cast<int>(std::min(kPiece, size - at));
                rc = blob.Write(at, photo.bytes.data() + at, n);
                if (rc != SQLITE_OK) return impl_->Fail(rc);
                if (control.progress) control.progress(at + n, size);
            }
            return {};
        });
    } catch (const std::bad_alloc&) {
        written = Failure{Fault::Io, impl_->path, "out of memory"};
    }
    if (!written) return written.failure();
    // The returned photo is filled only after the write has succeeded, and it is built from the
    // caller's data rather than read back.
    added.width = photo.width;
    added.height = photo.height;
    added.bytes = size;
    added.thumbnail = std::string(photo.thumbnail);
    impl_->Unmark(entryId);
    impl_->Notify();
    return added;
}

// Deleting an id that has no row still steps to SQLITE_DONE, so it counts as removed. Listeners
// are notified only on success.
Status Store::RemovePhoto(std::int64_t photoId) {
    Status removed = impl_->Write([&]() -> Failure {
        Stmt remove(impl_->db.get(), "DELETE FROM photo WHERE id = ?1");
        remove.bind(1, photoId);
        const int rc = remove.step();
        return rc == SQLITE_DONE ? Failure{} : impl_->Fail(rc);
    });
    if (removed) impl_->Notify();
    return removed;
}

}  // namespace ovlanta::journal
