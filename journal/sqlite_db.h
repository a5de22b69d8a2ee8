#pragma once
// Thin owners of SQLite handles and the one mapping of SQLite's result codes
// onto the journal's faults.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "journal/journal.h"

namespace ovlanta::journal {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

// A prepared statement; finalized when it goes out of scope.
class Stmt {
  public:
    Stmt(sqlite3* db, std::string_view sql);
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt();

    int prepareCode() const { return prepareCode_; }
    Stmt& bind(int index, std::int64_t value);
    Stmt& bind(int index, std::string_view text);
    // NULL for empty text.
    Stmt& bindOrNull(int index, std::string_view text);
    Stmt& bindBlob(int index, std::string_view bytes);
    // A blob of n zero bytes, to be filled in pieces through a BlobHandle.
    Stmt& bindZeroBlob(int index, std::int64_t n);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    void reset();
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    // The column's text without a copy, valid until the next step or reset.
    std::string_view textView(int column) const;
    std::string blob(int column) const;

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepareCode_ = SQLITE_OK;
    int bindCode_ = SQLITE_OK;
};

// An open blob, read or written in pieces without its whole value in memory.
class BlobHandle {
  public:
    // Opens column of table's row; check code().
    BlobHandle(sqlite3* db, const char* table, const char* column, std::int64_t row, bool write);
    BlobHandle(const BlobHandle&) = delete;
    BlobHandle& operator=(const BlobHandle&) = delete;
    ~BlobHandle();
    int code() const { return code_; }
    std::int64_t size() const;
    int Read(std::int64_t offset, char* out, int n);
    int Write(std::int64_t offset, const char* bytes, int n);

  private:
    sqlite3_blob* blob_ = nullptr;
    int code_ = SQLITE_OK;
};

// The fault an SQLite result code (with the system errno behind it) stands for.
Fault FaultOf(int code, int systemErrno);

// The fault a system call's errno stands for; Fault::Io for any other.
Fault FaultOfErrno(int err);
// That fault with the file and the system's message.
Failure ErrnoFailure(int err, const std::string& file);

// A Failure for the last error on db: the fault, the file, and SQLite's words.
Failure FailureOf(sqlite3* db, int code, const std::string& file);

// Runs SQL without results; returns the SQLite code.
int Exec(sqlite3* db, const char* sql);

}  // namespace ovlanta::journal
