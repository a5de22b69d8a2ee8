// Every way the journal's file can fail: the fault is named, the file is
// named, nothing already saved is lost, and a damaged file keeps its bytes.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "journal/sqlite_db.h"
#include "journal_fixture.h"

namespace ovlanta::journal::test {
namespace {

using FaultsTest = JournalTest;

// A journal with three entries, closed.
void MakeJournal(const std::string& path) {
    Result<Store> store = Store::Open(path, true);
    ASSERT_TRUE(store);
    for (int i = 0; i < 3; ++i) {
        Entry e = MakeEntry(9, 22, i + 1);
        e.reading = std::string(3000, 'x');  // several pages
        ASSERT_TRUE(store->Save(e));
    }
}

TEST(FaultOfErrno, NamesTheFaultASystemCallMet) {
    const struct {
        int err;
        Fault kind;
    } rows[] = {
        {ENOENT, Fault::FolderMissing},
        {ENOTDIR, Fault::FolderMissing},
        {EACCES, Fault::ReadOnly},
        {EPERM, Fault::ReadOnly},
        {EROFS, Fault::ReadOnly},
        {ENOSPC, Fault::DiskFull},
        {EDQUOT, Fault::DiskFull},
        {EFBIG, Fault::DiskFull},
        {EISDIR, Fault::IsFolder},
        {EIO, Fault::Io},
        {EINVAL, Fault::Io},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FaultOfErrno(row.err), row.kind) << row.err;
        const Failure failure = ErrnoFailure(row.err, "/j");
        EXPECT_EQ(failure.kind, row.kind) << row.err;
        EXPECT_EQ(failure.file, "/j");
        EXPECT_EQ(failure.detail, std::strerror(row.err));
    }
    // An errno with a fault of its own outweighs the SQLite code.
    EXPECT_EQ(FaultOf(SQLITE_IOERR, ENOSPC), Fault::DiskFull);
    EXPECT_EQ(FaultOf(SQLITE_BUSY, EIO), Fault::Locked);
}

TEST_F(FaultsTest, FolderWhereTheFileShouldBe) {
    const std::string path = Path();
    std::filesystem::create_directories(path + "/inside");
    for (bool create : {false, true}) {
        Result<Store> store = Store::Open(path, create);
        ASSERT_FALSE(store);
        EXPECT_EQ(store.failure().kind, Fault::IsFolder);
        EXPECT_EQ(store.failure().file, path);
    }
    EXPECT_TRUE(std::filesystem::exists(path + "/inside"));
}

TEST_F(FaultsTest, DataFolderThatCannotBeMade) {
    // A file stands where a folder on the way should be.
    WriteBytes(Path("data"), "not a folder");
    const std::string path = Path("data/ovlanta/journal.sqlite");
    Result<Store> store = Store::Open(path, true);
    ASSERT_FALSE(store);
    EXPECT_EQ(store.failure().kind, Fault::FolderMissing);
    EXPECT_EQ(ReadBytes(Path("data")), "not a folder");
}

TEST_F(FaultsTest, ReadOnlyDataFolder) {
    // Root writes through permission bits, so a read-only file system is the
    // honest test there; for anyone else the bits are enough.
    const std::string folder = Path("ro");
    Tmpfs fs(folder, 1 << 20);
    if (!fs.mounted()) std::filesystem::create_directories(folder);
    const std::string existing = folder + "/journal.sqlite";
    MakeJournal(existing);
    const std::string before = ReadBytes(existing);
    if (fs.mounted()) {
        ASSERT_TRUE(fs.RemountReadOnly());
    } else {
        if (geteuid() == 0) GTEST_SKIP() << "root without mount rights: nothing is read-only";
        chmod(existing.c_str(), 0444);
        chmod(folder.c_str(), 0555);
    }
    {
        // What is there is shown, not written (more in one_truth_test).
        Result<Store> open = Store::Open(existing, true);
        ASSERT_TRUE(open) << open.failure().detail;
        EXPECT_EQ(open->WhyReadOnly(), Fault::ReadOnly);
        EXPECT_EQ(open->Count({}).value(), 3);
    }
    // A new journal, in the folder itself and in one it would have to make.
    for (const std::string& path : {folder + "/new.sqlite", folder + "/sub/journal.sqlite"}) {
        Result<Store> fresh = Store::Open(path, true);
        ASSERT_FALSE(fresh) << path;
        EXPECT_EQ(fresh.failure().kind, Fault::ReadOnly) << path << ": " << fresh.failure().detail;
        // The file, or the folder that could not be made for it.
        EXPECT_EQ(path.rfind(fresh.failure().file, 0), 0U) << fresh.failure().file;
    }
    EXPECT_EQ(ReadBytes(existing), before);
    chmod(folder.c_str(), 0755);
}

// Fills the journal until a save fails for want of space, then frees the
// space: the reading that failed saves, and everything before it is there.
// freeSpace may hand back another store to save through (or nullptr).
void FillUntilFull(Store& store, const std::function<Store*()>& freeSpace) {
    std::vector<std::int64_t> saved;
    Status status;
    Entry e;
    for (int i = 0; i < 10000 && status; ++i) {
        e = MakeEntry(9, 22, i % 22 + 1);
        e.reading = std::string(8000, static_cast<char>('a' + i % 26));
        status = store.Save(e);
        if (status) saved.push_back(e.id);
    }
    ASSERT_FALSE(status) << "the space never ran out";
    EXPECT_EQ(status.failure().kind, Fault::DiskFull) << status.failure().detail;
    EXPECT_EQ(status.failure().file, store.Path());
    EXPECT_EQ(e.id, 0) << "a failed save leaves the entry unsaved";
    ASSERT_GT(saved.size(), 1u);
    for (const std::int64_t id : saved) EXPECT_TRUE(store.Load(id)) << id;
    Store* again = freeSpace();
    Store& retry = again != nullptr ? *again : store;
    ASSERT_TRUE(retry.Save(e)) << "saved again once the cause is gone";
    EXPECT_EQ(retry.Load(e.id)->reading, e.reading);
    for (const std::int64_t id : saved) EXPECT_TRUE(retry.Load(id)) << id;
}

TEST_F(FaultsTest, FullDiskOnARealFileSystem) {
    const std::string folder = Path("small");
    Tmpfs fs(folder, 512 << 10);
    if (!fs.mounted()) GTEST_SKIP() << "needs a tmpfs mount (root)";
    const std::string path = folder + "/journal.sqlite";
    // Room for the journal to grow into once the filler is gone.
    WriteBytes(folder + "/filler", std::string(200 << 10, 'f'));
    Store store = OpenOrDie(path);
    FillUntilFull(store, [&]() -> Store* {
        std::filesystem::remove(folder + "/filler");
        return nullptr;
    });
    EXPECT_EQ(RawQueryText(path, "PRAGMA integrity_check"), "ok");
}

TEST_F(FaultsTest, FullDiskAsAPageCap) {
    // Where no tmpfs can be mounted: SQLite's page cap fails a write with the
    // same code a full disk does.
    const std::string path = Path();
    { OpenOrDie(path); }
    Options capped;
    capped.maxPages = 60;
    Store store = OpenOrDie(path, false, capped);
    std::optional<Store> roomy;
    FillUntilFull(store, [&]() -> Store* {
        roomy.emplace(OpenOrDie(path, false));
        return &*roomy;
    });
    EXPECT_EQ(RawQueryText(path, "PRAGMA integrity_check"), "ok");
}

TEST_F(FaultsTest, DamagedFilesAreReportedAndKeepTheirBytes) {
    const std::string path = Path();
    MakeJournal(path);
    const std::string good = ReadBytes(path);
    ASSERT_GT(good.size(), 8192u);
    struct Row {
        const char* name;
        std::string bytes;
    };
    std::string pagesOverwritten = good;
    for (std::size_t i = 4096; i < pagesOverwritten.size(); ++i)
        pagesOverwritten[i] = static_cast<char>(i * 7);
    std::string otherProgram;
    {
        const std::string other = Path("other.sqlite");
        RawExec(other, "CREATE TABLE t(x); INSERT INTO t VALUES (1);");
        otherProgram = ReadBytes(other);
    }
    const std::vector<Row> rows = {
        {"empty", ""},
        {"text", "hello, this is not a journal\n"},
        {"header only", good.substr(0, 100)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"last page cut off", good.substr(0, good.size() - 4096)},
        {"pages overwritten", pagesOverwritten},
        {"another program's database", otherProgram},
    };
    for (const Row& row : rows) {
        WriteBytes(path, row.bytes);
        {
            Result<Store> store = Store::Open(path, true);
            if (store) {
                // Some damage shows only when the pages are read.
                Result<std::vector<Summary>> list = store->Query({});
                Status first = list ? Status{} : Status{list.failure()};
                if (first) {
                    Entry e = MakeEntry(9, 1);
                    first = store->Save(e);
                }
                ASSERT_FALSE(first) << row.name << ": damage went unseen";
                EXPECT_EQ(first.failure().kind, Fault::Damaged) << row.name;
                Entry e = MakeEntry(9, 1);
                EXPECT_EQ(store->Save(e).failure().kind, Fault::Damaged) << row.name;
            } else {
                EXPECT_EQ(store.failure().kind, Fault::Damaged)
                    << row.name << ": " << store.failure().detail;
                EXPECT_EQ(store.failure().file, path);
            }
        }
        EXPECT_EQ(ReadBytes(path), row.bytes) << row.name << ": the file was changed";
        EXPECT_FALSE(std::filesystem::exists(path + "-wal") &&
                     std::filesystem::file_size(path + "-wal") > 0)
            << row.name;
    }
}

TEST_F(FaultsTest, LockedPastTheTimeout) {
    const std::string path = Path();
    MakeJournal(path);
    Options quick;
    quick.busyTimeoutMs = 200;
    Store store = OpenOrDie(path, false, quick);
    Entry e = MakeEntry(9, 2);
    {
        // Another program holds the write lock and does not let go.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        const auto start = std::chrono::steady_clock::now();
        Status saved = store.Save(e);
        const auto waited = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.failure().kind, Fault::Locked);
        EXPECT_EQ(saved.failure().file, path);
        EXPECT_GE(waited, std::chrono::milliseconds(150)) << "it waited for the lock";
        EXPECT_EQ(e.id, 0);
        EXPECT_EQ(store.SetNotes(1, 1, "x").failure().kind, Fault::Locked);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    ASSERT_TRUE(store.Save(e)) << "saved once the other program let go";
    EXPECT_EQ(store.Count({}).value(), 4);
}

TEST_F(FaultsTest, NewerVersionOpensReadOnly) {
    const std::string path = Path();
    MakeJournal(path);
    RawExec(path, "PRAGMA user_version=" + std::to_string(SchemaVersion() + 1));
    const std::string before = ReadBytes(path);
    {
        Result<Store> store = Store::Open(path, true);
        ASSERT_TRUE(store) << store.failure().detail;
        EXPECT_TRUE(store->ReadOnly());
        EXPECT_EQ(store->Count({}).value(), 3) << "what it can read, it shows";
        EXPECT_EQ(store->Count({"x"}).value(), 3);
        Entry e = MakeEntry(9, 1);
        Status saved = store->Save(e);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.failure().kind, Fault::TooNew);
        EXPECT_EQ(saved.failure().file, path);
        EXPECT_EQ(store->SetNotes(1, 1, "x").failure().kind, Fault::TooNew);
        EXPECT_EQ(store->Remove({1}).failure().kind, Fault::TooNew);
        Entry other = MakeEntry(9, 1);
        other.uid = std::string(32, 'a');
        WriteBytes(Path("backup.json"), WriteBackup({other}));
        EXPECT_EQ(store->ImportBackup(Path("backup.json")).failure().kind, Fault::TooNew);
    }
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(FaultsTest, NewerVersionWithTablesOfItsOwnIsNamedAsNewer) {
    const std::string path = Path();
    MakeJournal(path);
    RawExec(path,
            "DROP TABLE entry_words; PRAGMA user_version=" + std::to_string(SchemaVersion() + 1));
    Result<Store> store = Store::Open(path, false);
    ASSERT_FALSE(store);
    EXPECT_EQ(store.failure().kind, Fault::TooNew);
}

}  // namespace
}  // namespace ovlanta::journal::test
