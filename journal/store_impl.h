#pragma once
// The store's state, shared by the files that make up Store.
#include <sqlite3.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "journal/sqlite_db.h"

namespace ovlanta::journal {

struct FilterSql;

struct Store::Impl {
    std::string path;
    DbHandle db;
    bool readOnly = false;
    Fault readOnlyWhy = Fault::None;  // TooNew or ReadOnly while readOnly
    // The schema version of the file as opened: a read-only journal of an
    // older version cannot be brought up to date and is read as it is.
    int version = 0;
    // Entries deleted with undo, one group per delete, oldest first.
    std::vector<std::vector<std::int64_t>> marked;
    std::map<int, std::function<void()>> listeners;
    int nextListener = 1;
    // Set once SQLite reports the file damaged: from then on nothing is
    // written to it, so the damage stays as it was found.
    bool damaged = false;
    // temp.search_terms, the search index's list of terms, could be made
    // on this connection (see FilterOf).
    bool terms = false;

    // A Failure for an SQLite code on this journal; notes damage.
    Failure Fail(int code);
    // Every entry marked deleted, in one list.
    std::vector<std::int64_t> Hidden() const;
    // An entry written again is no longer to be deleted.
    void Unmark(std::int64_t id);
    // Tells every listener that the journal changed.
    void Notify();
    // The entry columns this file has (kEntryColumns of its version).
    std::string EntrySelect(const char* tail) const;
    // Runs body between begin and COMMIT; body returns a Failure whose kind
    // is None on success. A failure, or anything body throws, rolls it back.
    template <typename Body>
    Status InTransaction(const char* begin, Body body);
    // Runs body inside BEGIN IMMEDIATE ... COMMIT; body returns a Failure
    // whose kind is None on success. Any failure rolls the whole write back.
    template <typename Body>
    Status Write(Body body);
    // Reads the entry, checks it is at revision, lets change alter it and
    // writes it back at the next revision, in one transaction; returns the
    // new revision.
    Result<std::int64_t> Edit(std::int64_t id, std::int64_t revision,
                              const std::function<void(Entry&)>& change);
    // A backup's note on a card, put with the one the journal holds.
    Failure MergeCardNote(const CardNote& note);
    // Reads the backup open at fd into the journal in one transaction.
    Failure Import(int fd, const BackupControl& control, std::int64_t& added);
    // BuildFilter for this journal, inside a read: a typed word longer than
    // the index's prefixes is asked for as the few terms it begins, where
    // it begins no more than a few.
    FilterSql FilterOf(const Filter& filter) const;
    // A deferred read transaction, so that several statements see one state.
    template <typename Body>
    Status Read(Body body) const;
};

template <typename Body>
Status Store::Impl::InTransaction(const char* begin, Body body) {
    int rc = Exec(db.get(), begin);
    if (rc != SQLITE_OK) return Fail(rc);
    Failure failure;
    try {
        failure = body();
    } catch (...) {
        // Out of memory in the middle: the transaction goes, so the next
        // one does not meet it still open.
        Exec(db.get(), "ROLLBACK");
        throw;
    }
    if (failure.kind == Fault::None) {
        rc = Exec(db.get(), "COMMIT");
        if (rc != SQLITE_OK) failure = Fail(rc);
    }
    if (failure.kind != Fault::None) {
        if (sqlite3_get_autocommit(db.get()) == 0) Exec(db.get(), "ROLLBACK");
        return failure;
    }
    return {};
}

template <typename Body>
Status Store::Impl::Write(Body body) {
    if (readOnly)
        return Failure{readOnlyWhy, path,
                       readOnlyWhy == Fault::TooNew ? "written by a newer version"
                                                    : "the journal cannot be written"};
    if (damaged) return Failure{Fault::Damaged, path, "the file was found damaged"};
    return InTransaction("BEGIN IMMEDIATE", body);
}

template <typename Body>
Status Store::Impl::Read(Body body) const {
    return const_cast<Impl*>(this)->InTransaction("BEGIN", body);
}

// Writes an entry: its rows, cards and search terms (a new one gets its
// id); reads the entry in the current row of an EntrySelect statement and
// its cards. Each inside the caller's transaction; each returns the SQLite
// code.
int WriteEntry(sqlite3* db, Entry& entry, bool exists);
int ReadEntry(sqlite3* db, Stmt& row, Entry& entry);
// Takes an entry's terms out of the search index, or puts them in, as its
// texts stand in the file.
int IndexRemove(sqlite3* db, std::int64_t id);
int IndexAdd(sqlite3* db, std::int64_t id);
std::int64_t Now();
// A write named the revision it was made from, and the journal holds another.
Failure StaleFailure(const std::string& path, std::int64_t id, std::int64_t held,
                     std::int64_t named);
// The tags as the list's copy holds them, one a line, and back.
std::string JoinTags(const std::vector<std::string>& tags);
std::vector<std::string> SplitTags(std::string_view text);

// Adds a photo's row with its file's bytes zero, to be written through a
// blob handle on the row id put in id. Inside the caller's transaction.
int InsertPhoto(sqlite3* db, std::int64_t entryId, int position, const NewPhoto& photo,
                std::int64_t bytes, std::int64_t& id);

// The WHERE clause and its bound values for a filter over `entry e`.
struct FilterSql {
    std::string where;
    std::string match;  // the full-text query, empty when none
    const Filter* filter = nullptr;
    bool practice = false;  // the file has the practice's columns (version 5)
    // Binds the filter's values from index 1 on; returns the next free index.
    int Bind(Stmt& stmt) const;
};
// hidden: entries left out whatever the filter (deleted, awaiting undo);
// version: the file's, which says which search index it has.
FilterSql BuildFilter(const Filter& filter, const std::vector<std::int64_t>& hidden, int version);
// "16,3,22" (the list's copy of an entry's cards) -> {16, 3, 22}.
std::vector<int> ParseCardList(std::string_view text);
// The user's words as an FTS5 query on the word-start index of versions 2
// and 3, read as they are when the file cannot be brought up to date: every
// word a quoted prefix, all required; nothing typed can act as query syntax.
std::string MatchQuery(const std::string& text);

}  // namespace ovlanta::journal
