// Opening a journal: the file checks made before SQLite touches the file,
// the atomic making of a new journal, and bringing an old one up to date.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "journal/entry_rules.h"
#include "journal/schema.h"
#include "journal/store_impl.h"
#include "media/file_bytes.h"

namespace ovlanta::journal {
namespace {

// mkdir -p for the folder the journal goes in.
Status MakeFolders(const std::string& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return Failure{Fault::FolderMissing, folder, "not a folder"};
        return {};
    }
    if (errno != ENOENT) return ErrnoFailure(errno, folder);
    const std::string parent = FolderOf(folder);
    if (parent != folder) {
        Status made = MakeFolders(parent);
        if (!made) return made;
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return ErrnoFailure(errno, folder);
    return {};
}

std::uint32_t BigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// Reads the database header without SQLite, so that a file which is not a
// journal, or is cut short, is refused before anything could write to it.
Status CheckHeader(const std::string& path, off_t size) {
    if (size == 0) return Failure{Fault::Damaged, path, "the file is empty"};
    std::array<unsigned char, 100> header{};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ErrnoFailure(errno, path);
    const ssize_t got = pread(fd, header.data(), header.size(), 0);
    const int err = errno;
    close(fd);
    if (got < 0) return ErrnoFailure(err, path);
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
    if (got < static_cast<ssize_t>(header.size()) || std::memcmp(header.data(), kMagic, 16) != 0)
        return Failure{Fault::Damaged, path, "not an SQLite database"};
    std::uint32_t pageSize = BigEndian(&header[16], 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return Failure{Fault::Damaged, path, "not an SQLite database"};
    const std::uint32_t changeCounter = BigEndian(&header[24], 4);
    const std::uint32_t pages = BigEndian(&header[28], 4);
    const std::uint32_t validFor = BigEndian(&header[92], 4);
    // A write-ahead log may hold pages the file does not have yet (a
    // checkpoint cut short); SQLite recovers from it. Without one, the file
    // must be as long as its header says.
    struct stat wal {};
    const bool hasLog = stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
    if (!hasLog && validFor == changeCounter && pages > 0 &&
        static_cast<std::uint64_t>(size) < std::uint64_t{pages} * pageSize) {
        return Failure{Fault::Damaged, path,
                       "truncated: " + std::to_string(size) + " of " +
                           std::to_string(std::uint64_t{pages} * pageSize) + " bytes"};
    }
    return {};
}

// Makes a new journal beside path under a temporary name and links it into
// place, so that the journal's name never stands for a half-made file. If
// another program made one first, theirs is kept.
Status CreateJournal(const std::string& path) {
    // The file is made here rather than by SQLite: when SQLite cannot create
    // it, it retries read-only and the reason (a read-only folder or disk)
    // is lost under "no such file".
    SafeFile file(path, 0600, SafeFile::Existing::Keep);
    if (file.Error() != 0) return ErrnoFailure(file.Error(), path);
    const std::string& temp = file.TempPath();
    // SQLite's own files beside the temporary; the file itself goes with
    // the writer.
    const auto removeLogs = [&] {
        unlink((temp + "-wal").c_str());
        unlink((temp + "-shm").c_str());
        unlink((temp + "-journal").c_str());
    };
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(temp.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    DbHandle db(raw);
    if (rc == SQLITE_OK) rc = Exec(db.get(), "PRAGMA journal_mode=WAL;PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK) rc = Exec(db.get(), "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = CreateSchema(db.get());
    if (rc == SQLITE_OK) rc = Exec(db.get(), "COMMIT");
    if (rc != SQLITE_OK) {
        Failure failure = FailureOf(db.get(), rc, path);
        db.reset();
        removeLogs();
        return failure;
    }
    db.reset();  // the last connection's close checkpoints the log into the file
    removeLogs();
    if (!file.Commit() && file.Error() != EEXIST) return ErrnoFailure(file.Error(), path);
    return {};
}

int ReadPragma(sqlite3* db, const char* sql, std::int64_t& value) {
    Stmt stmt(db, sql);
    const int rc = stmt.step();
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
    value = stmt.integer(0);
    return SQLITE_OK;
}

// The tables a journal of the version must have, read at their roots:
// missing ones mean the file is not a journal, unreadable ones that it is
// damaged. Made before anything is written to the file.
int CheckTables(sqlite3* db, std::int64_t version) {
    const bool fullText = version >= 2;
    const std::string entry = std::string("SELECT id, uid, created, utc_offset, spread_type, ") +
                              "spread_caption, question, manual, updated, cards" +
                              (fullText ? ", zone" : "") + " FROM entry LIMIT 1";
    const std::string body = std::string("SELECT id, notes, reading") +
                             (fullText ? ", card_names" : "") + " FROM entry_body LIMIT 1";
    std::vector<std::string> queries = {entry, body,
                                        "SELECT entry_id, seq, place, card FROM card LIMIT 1"};
    if (version >= 3) queries.emplace_back("SELECT revision FROM entry LIMIT 1");
    if (fullText && version < 4) {
        queries.emplace_back(
            "SELECT id, question, notes, card_names, reading FROM entry_search "
            "LIMIT 1");
        queries.emplace_back("SELECT rowid FROM entry_text LIMIT 1");
    }
    if (version >= 4) queries.emplace_back("SELECT rowid FROM entry_words LIMIT 1");
    if (version >= 5) {
        queries.emplace_back("SELECT querent, tags, outcome, day FROM entry LIMIT 1");
        queries.emplace_back("SELECT outcome_note, evening FROM entry_body LIMIT 1");
        queries.emplace_back("SELECT entry_id, tag FROM entry_tag LIMIT 1");
        queries.emplace_back("SELECT card, text, revision FROM card_note LIMIT 1");
    }
    if (version >= kPhotoVersion)
        queries.emplace_back(
            "SELECT id, entry_id, position, width, height, length(thumbnail), length(bytes) "
            "FROM photo LIMIT 1");
    for (const std::string& sql : queries) {
        Stmt stmt(db, sql);
        const int rc = stmt.step();
        if ((rc & 0xff) == SQLITE_ERROR) return SQLITE_CORRUPT;  // no such table or column
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return rc;
    }
    return SQLITE_OK;
}

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    return "not a regular file";
}

// SQLite opens the journal and the files it keeps beside it with a plain
// open(): a FIFO there would hold the window until someone writes to it, a
// device or a link out of the folder would be read or written as the
// journal. Each is refused before SQLite sees the file.
Status CheckFiles(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // A link to a file in the same folder (a renamed journal) is the
        // journal; anything elsewhere is not ours to write.
        char* target = realpath(path.c_str(), nullptr);
        char* folder = realpath(FolderOf(path).c_str(), nullptr);
        const bool inside =
            target != nullptr && folder != nullptr && FolderOf(target) == std::string(folder);
        std::free(target);
        std::free(folder);
        if (!inside) return Failure{Fault::NotAFile, path, "a symbolic link out of its folder"};
    }
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const std::string file = path + suffix;
        if (lstat(file.c_str(), &st) != 0) continue;
        if (*suffix == '\0' && (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode))) continue;
        if (!S_ISREG(st.st_mode)) return Failure{Fault::NotAFile, file, KindOf(st.st_mode)};
    }
    return {};
}

// True when this process may write the journal and make files beside it.
// access() also answers EROFS for root, whom permission bits do not stop.
bool Writable(const std::string& path) {
    return access(path.c_str(), W_OK) == 0 && access(FolderOf(path).c_str(), W_OK) == 0;
}

// "file:" URI for path, with every byte that could end or change it escaped.
std::string FileUri(const std::string& path, const char* query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '%' || b == '?' || b == '#' || b <= 0x20 || b >= 0x7F) {
            uri += '%';
            uri += kHex[b >> 4];
            uri += kHex[b & 15];
        } else {
            uri += c;
        }
    }
    return uri + "?" + query;
}

// Opens a journal that cannot be written. SQLite reads a journal in WAL
// mode through a shared-memory file beside it; where that cannot be made (a
// read-only folder) and no log waits to be read, the file is read as
// immutable, which is what it is for this program.
int OpenReadOnly(const std::string& path, DbHandle& db) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(FileUri(path, "mode=ro").c_str(), &raw,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    db.reset(raw);
    if (rc == SQLITE_OK) rc = Exec(db.get(), "SELECT count(*) FROM sqlite_schema");
    if (rc == SQLITE_OK) return rc;
    struct stat wal {};
    const bool logWaiting = stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
    if (logWaiting) return rc;
    db.reset();
    rc = sqlite3_open_v2(FileUri(path, "immutable=1").c_str(), &raw,
                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    db.reset(raw);
    return rc;
}

}  // namespace

Failure Store::Impl::Fail(int code) {
    Failure failure = FailureOf(db.get(), code, path);
    if (failure.kind == Fault::Damaged) damaged = true;
    return failure;
}

Result<Store> Store::Open(const std::string& path, bool create, const Options& options) {
    if (path.empty()) return Failure{Fault::FolderMissing, path, "no data folder is known"};
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        const int err = errno;
        if (err != ENOENT) return ErrnoFailure(err, path);
        if (!create) return Failure{Fault::NoJournal, path, "no journal yet"};
        Status made = MakeFolders(FolderOf(path));
        if (made) made = CreateJournal(path);
        if (!made) return made.failure();
        if (stat(path.c_str(), &st) != 0) return ErrnoFailure(errno, path);
    }
    if (S_ISDIR(st.st_mode))
        return Failure{Fault::IsFolder, path, "a folder has the journal's name"};
    Status files = CheckFiles(path);
    if (!files) return files.failure();
    if (!S_ISREG(st.st_mode)) return Failure{Fault::NotAFile, path, KindOf(st.st_mode)};
    Status header = CheckHeader(path, st.st_size);
    if (!header) return header.failure();

    auto impl = std::make_unique<Impl>();
    impl->path = path;
    int rc = SQLITE_OK;
    if (Writable(path)) {
        sqlite3* raw = nullptr;
        rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        impl->db.reset(raw);
        if (rc == SQLITE_OK && sqlite3_db_readonly(impl->db.get(), "main") == 1)
            rc = SQLITE_READONLY;
    } else {
        rc = SQLITE_READONLY;
    }
    if (rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN) {
        // Shown and searched, never written: the user's readings are there
        // even where they cannot be added to.
        impl->readOnly = true;
        impl->readOnlyWhy = Fault::ReadOnly;
        rc = OpenReadOnly(path, impl->db);
    }
    if (rc != SQLITE_OK) return FailureOf(impl->db.get(), rc, path);
    sqlite3* db = impl->db.get();
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    // The search index's terms, looked up by the search (FilterOf); made in
    // this connection's own temporary schema, before a read-only journal is
    // shut to changes, and found in the file only when first read.
    impl->terms = Exec(db,
                       "CREATE VIRTUAL TABLE temp.search_terms "
                       "USING fts5vocab(main, entry_words, 'instance')") == SQLITE_OK;
    rc = Exec(db, impl->readOnly ? "PRAGMA cell_size_check=ON;PRAGMA query_only=ON"
                                 : "PRAGMA cell_size_check=ON;PRAGMA foreign_keys=ON;"
                                   "PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK && options.maxPages > 0)
        rc = Exec(db, ("PRAGMA max_page_count=" + std::to_string(options.maxPages)).c_str());
    if (rc != SQLITE_OK) return impl->Fail(rc);

    std::int64_t appId = 0;
    std::int64_t version = 0;
    rc = ReadPragma(db, "PRAGMA application_id", appId);
    if (rc == SQLITE_OK) rc = ReadPragma(db, "PRAGMA user_version", version);
    if (rc != SQLITE_OK) return impl->Fail(rc);
    if (appId != kApplicationId || version < 1)
        return Failure{Fault::Damaged, path, "an SQLite database, but not a journal"};

    rc = CheckTables(db, std::min<std::int64_t>(version, kSchemaVersion));
    if (rc != SQLITE_OK) {
        Failure failure = impl->Fail(rc);
        if (failure.kind == Fault::Damaged && version > kSchemaVersion) {
            failure = {Fault::TooNew, path,
                       "written by a newer version, in a form this one cannot read"};
        } else if (failure.kind == Fault::Damaged) {
            failure.detail = "the journal's tables are not whole";
        }
        return failure;
    }
    impl->version = static_cast<int>(std::min<std::int64_t>(version, kSchemaVersion));
    if (version > kSchemaVersion) {
        // A newer program's journal: read what can be read, write nothing.
        impl->readOnly = true;
        impl->readOnlyWhy = Fault::TooNew;
        rc = Exec(db, "PRAGMA query_only=ON");
    } else if (impl->readOnly) {
        // Read as it is; one too old to search cannot be brought up to date here.
        if (version < 2)
            return Failure{Fault::ReadOnly, path,
                           "an older journal that must be brought up to date, "
                           "but the file cannot be written"};
    } else {
        // Switching to the log rewrites the header; only for a file that
        // passed the checks above.
        Stmt mode(db, "PRAGMA journal_mode=WAL");
        rc = mode.step();
        rc = rc == SQLITE_ROW ? SQLITE_OK : rc;
    }
    if (rc != SQLITE_OK) return impl->Fail(rc);
    if (version < kSchemaVersion && !impl->readOnly) {
        Status migrated = impl->Write([&]() -> Failure {
            std::int64_t now = 0;  // another program may have migrated meanwhile
            int code = ReadPragma(db, "PRAGMA user_version", now);
            if (code == SQLITE_OK && now < kSchemaVersion)
                code = Migrate(db, static_cast<int>(now));
            impl->version = kSchemaVersion;
            return code == SQLITE_OK ? Failure{} : impl->Fail(code);
        });
        if (!migrated) return migrated.failure();
    }
    return Store(std::move(impl));
}

}  // namespace ovlanta::journal
