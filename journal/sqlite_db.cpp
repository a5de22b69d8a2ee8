/*
 * Wraps SQLite's statement and blob handles so that each owns and releases its handle, and turns
 * SQLite result codes and system errno values into the journal's Fault and Failure. A Stmt keeps
 * its prepare code and the first failing bind code, so a chain of bind calls needs no checks in
 * between: step returns whichever failed first and only then runs the statement, and reset clears
 * the bindings and that bind code for the next use.
 */
#include "journal/sqlite_db.h"

#include <cerrno>
#include <cstring>

namespace ovlanta::journal {

Stmt::Stmt(sqlite3* db, std::string_view sql) {
    // stmt_ stays null when preparing fails and also when the SQL holds no statement, which step
    // reports as misuse.
    prepareCode_ =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
}

Stmt::~Stmt() {
    sqlite3_finalize(stmt_);
}

Stmt& Stmt::bind(int index, std::int64_t value) {
    // After one bind fails the others are skipped, so the first failure is the one step reports.
    if (stmt_ != nullptr && bindCode_ == SQLITE_OK)
        bindCode_ = sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Stmt& Stmt::bind(int index, std::string_view text) {
    if (stmt_ != nullptr && bindCode_ == SQLITE_OK) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may end right after
        // the call.
        bindCode_ = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                        SQLITE_UTF8);
    }
    return *this;
}

Stmt& Stmt::bindOrNull(int index, std::string_view text) {
    if (!text.empty()) return bind(index, text);
    if (stmt_ != nullptr && bindCode_ == SQLITE_OK) bindCode_ = sqlite3_bind_null(stmt_, index);
    return *this;
}

Stmt& Stmt::bindBlob(int index, std::string_view bytes) {
    if (stmt_ != nullptr && bindCode_ == SQLITE_OK)
        bindCode_ = sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    return *this;
}

Stmt& Stmt::bindZeroBlob(int index, std::int64_t n) {
    if (stmt_ != nullptr && bindCode_ == SQLITE_OK)
        bindCode_ = sqlite3_bind_zeroblob64(stmt_, index, static_cast<sqlite3_uint64>(n));
    return *this;
}

int Stmt::step() {
    if (prepareCode_ != SQLITE_OK) return prepareCode_;
    if (stmt_ == nullptr) return SQLITE_MISUSE;
    if (bindCode_ != SQLITE_OK) return bindCode_;
    return sqlite3_step(stmt_);
}

void Stmt::reset() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    // A parameter not bound on the next use is then NULL rather than the previous use's value.
    sqlite3_clear_bindings(stmt_);
    bindCode_ = SQLITE_OK;
}

std::int64_t Stmt::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Stmt::text(int column) const {
    // The text pointer is taken before the byte count, so the count is of the text as converted;
    // NULL and empty text both give an empty string.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (data == nullptr) return {};
    return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string Stmt::blob(int column) const {
    // A NULL column and a zero-length blob both give a null pointer here, and so an empty string.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    if (data == nullptr) return {};
    return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

BlobHandle::BlobHandle(sqlite3* db, const char* table, const char* column, std::int64_t row,
                       bool write) {
    code_ = sqlite3_blob_open(db, "main", table, column, row, write ? 1 : 0, &blob_);
}

BlobHandle::~BlobHandle() {
    sqlite3_blob_close(blob_);
}

std::int64_t BlobHandle::size() const {
    return blob_ != nullptr ? sqlite3_blob_bytes(blob_) : 0;
}

int BlobHandle::Read(std::int64_t offset, char* out, int n) {
    // A failed open makes every read and write return its code instead of touching the handle.
    if (code_ != SQLITE_OK) return code_;
    return sqlite3_blob_read(blob_, out, n, static_cast<int>(offset));
}

int BlobHandle::Write(std::int64_t offset, const char* bytes, int n) {
    if (code_ != SQLITE_OK) return code_;
    return sqlite3_blob_write(blob_, bytes, n, static_cast<int>(offset));
}

std::string_view Stmt::textView(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (data == nullptr) return {};
    return {data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

Fault FaultOfErrno(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return Fault::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return Fault::ReadOnly;
        case EISDIR:
            return Fault::IsFolder;
        case ENOENT:
        case ENOTDIR:
            return Fault::FolderMissing;
        default:
            return Fault::Io;
    }
}

Failure ErrnoFailure(int err, const std::string& file) {
    return {FaultOfErrno(err), file, std::strerror(err)};
}

Fault FaultOf(int code, int systemErrno) {
    // ENOENT here: the folder went away under an open journal.
    if (const Fault kind = FaultOfErrno(systemErrno); kind != Fault::Io) return kind;
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 5, SQLITE_BUSY.
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Fault::Locked;
        case SQLITE_FULL:
            return Fault::DiskFull;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return Fault::ReadOnly;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Fault::Damaged;
        default:
            return Fault::Io;
    }
}

Failure FailureOf(sqlite3* db, int code, const std::string& file) {
    const int sysErrno = db != nullptr ? sqlite3_system_errno(db) : 0;
    // Only I/O-like codes carry a meaningful errno; a stale one must not
    // turn a constraint error into a "full disk".
    const int primary = code & 0xff;
    const bool ioLike = primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN ||
                        primary == SQLITE_FULL || primary == SQLITE_READONLY;
    std::string detail = sqlite3_errstr(code);
    // SQLite's own message is used only when db's last error is this code, so a message left from
    // an earlier, different error is never shown.
    if (db != nullptr && sqlite3_errcode(db) == code) detail = sqlite3_errmsg(db);
    return {FaultOf(code, ioLike ? sysErrno : 0), file, std::move(detail)};
}

int Exec(sqlite3* db, const char* sql) {
    // Runs every statement in sql in turn, stopping at the first error; only the code is kept, not
    // the error text.
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

}  // namespace ovlanta::journal
