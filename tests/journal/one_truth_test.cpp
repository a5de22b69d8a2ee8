// One truth for an entry: a write names the revision it was made from, the
// store alone keeps what awaits deletion, and every change is heard.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>

#include "journal_fixture.h"

namespace ovlanta::journal::test {
namespace {

using OneTruthTest = JournalTest;

// The entry is saved once, then a second copy moves it forward. Three different write paths are
// each tried from the older revision, and every one must be refused the same way before a write
// naming the current revision goes through.
TEST_F(OneTruthTest, AWriteFromAnOlderRevisionIsRefusedAndTheNewerTextStays) {
    Store store = OpenOrDie(Path());
    Entry e = MakeEntry(9, 2);
    e.notes = "первые";
    ASSERT_TRUE(store.Save(e));
    // A first save sets the revision to 1, so e now stands for the older view that later loses.
    EXPECT_EQ(e.revision, 1);
    // Two views loaded the entry at revision 1; one of them writes first.
    Entry main = *store.Load(e.id);
    // seen keeps 1. After the save below the store holds 2, while e, seen and the rows all still
    // name 1.
    const std::int64_t seen = main.revision;
    main.notes = "новые из главного окна";
    ASSERT_TRUE(store.Save(main));
    EXPECT_EQ(main.revision, seen + 1);

    // Each row wraps one write path and reduces its outcome to a Failure. A write that goes
    // through returns a default Failure, which the loop then compares against Stale.
    struct Row {
        const char* name;
        std::function<Failure()> write;
    };
    const Row rows[] = {
        {"save",
         [&] {
             // The copy still carries e's revision 1, one behind the store, and e itself stays as
             // it was for the later rows.
             Entry stale = e;
             stale.notes = "старые";
             const Entry before = stale;
             Status s = store.Save(stale);
             // Comparing the whole entry checks that a refused save neither raises the revision
             // nor touches any other field of the caller's copy.
             EXPECT_EQ(stale, before) << "a refused save leaves the entry as it was";
             return s.ok() ? Failure{} : s.failure();
         }},
        {"notes",
         [&] {
             // Passes seen, 1, while the store is already at 2.
             auto r = store.SetNotes(e.id, seen, "старые");
             return r.ok() ? Failure{} : r.failure();
         }},
        {"question",
         [&] {
             auto r = store.SetQuestion(e.id, seen, "старый");
             return r.ok() ? Failure{} : r.failure();
         }},
    };
    for (const Row& row : rows) {
        const Failure failure = row.write();
        EXPECT_EQ(failure.kind, Fault::Stale) << row.name;
        // The failure names the journal file, here the fixture's Path().
        EXPECT_EQ(failure.file, Path()) << row.name;
        const Entry now = *store.Load(e.id);
        EXPECT_EQ(now.notes, "новые из главного окна") << row.name;
        // Every refusal leaves the stored revision where main's save put it, so each row meets the
        // same state whatever ran before it.
        EXPECT_EQ(now.revision, main.revision) << row.name;
    }
    // Named at the revision it holds, the write goes through.
    auto kept = store.SetNotes(e.id, main.revision, "дописала");
    ASSERT_TRUE(kept);
    // A write accepted at revision 2 returns the next one, 3, and Load then reports that same
    // number.
    EXPECT_EQ(*kept, main.revision + 1);
    EXPECT_EQ(store.Load(e.id)->revision, *kept);
}

// Two Store objects share one file, and theirs edits the entry. The test expects mine to learn of
// that edit through the file alone, since e still holds the revision mine saved.
TEST_F(OneTruthTest, AnotherProgramsWriteMakesThisOnesTextStale) {
    Store mine = OpenOrDie(Path());
    Entry e = MakeEntry(9, 1);
    ASSERT_TRUE(mine.Save(e));
    Store theirs = OpenOrDie(Path(), false);
    ASSERT_TRUE(theirs.SetNotes(e.id, e.revision, "их текст"));
    e.notes = "мой текст";
    // e.revision is the one from mine's save, one behind theirs' SetNotes, so the save is refused
    // and their text stays.
    EXPECT_EQ(mine.Save(e).failure().kind, Fault::Stale);
    EXPECT_EQ(mine.Load(e.id)->notes, "их текст");
}

// Three entries are marked in two batches. Saving a again and editing c's notes should take both
// out of the marked list, so that the purge removes only b.
TEST_F(OneTruthTest, WhatIsWrittenAfterADeleteIsNeverPurged) {
    Store store = OpenOrDie(Path());
    Entry a = MakeEntry(9, 1, 1);
    Entry b = MakeEntry(9, 1, 2);
    Entry c = MakeEntry(9, 1, 3);
    for (Entry* e : {&a, &b, &c}) ASSERT_TRUE(store.Save(*e));
    // Two separate calls make two batches: a and b in one, and c alone.
    store.MarkDeleted({a.id, b.id});
    store.MarkDeleted({c.id});
    // Marked entries already drop out of Count, though nothing has been purged yet.
    EXPECT_EQ(store.Count({}).value(), 0);
    // a saved again (the main window's Ctrl+S), c's notes edited: both back at once.
    a.cards.push_back({2, 5});
    ASSERT_TRUE(store.Save(a));
    // c.revision is still the one from its only save, so this write is accepted rather than
    // refused as stale.
    ASSERT_TRUE(store.SetNotes(c.id, c.revision, "передумала"));
    EXPECT_EQ(store.MarkedDeleted(), std::vector<std::int64_t>{b.id});
    EXPECT_EQ(store.Count({}).value(), 2);
    // The purge deletes only what is still marked, b here, and empties the list.
    ASSERT_TRUE(store.PurgeDeleted());
    EXPECT_TRUE(store.MarkedDeleted().empty());
    EXPECT_TRUE(store.Load(a.id));
    EXPECT_EQ(store.Load(a.id)->cards.size(), 2u);
    EXPECT_TRUE(store.Load(c.id));
    EXPECT_EQ(store.Load(b.id).failure().kind, Fault::NoEntry);
    // With b purged and the marked list empty, UndoDelete has no batch left and reports failure.
    EXPECT_FALSE(store.UndoDelete()) << "nothing left to undo";
}

// Two single-entry batches: the undo restores b, the later one, and leaves a marked for the purge.
TEST_F(OneTruthTest, UndoTakesBackTheNewestDeleteFirst) {
    Store store = OpenOrDie(Path());
    Entry a = MakeEntry(9, 1, 1);
    Entry b = MakeEntry(9, 1, 2);
    ASSERT_TRUE(store.Save(a));
    ASSERT_TRUE(store.Save(b));
    store.MarkDeleted({a.id});
    store.MarkDeleted({b.id});
    ASSERT_TRUE(store.UndoDelete());
    EXPECT_EQ(store.MarkedDeleted(), std::vector<std::int64_t>{a.id});
    ASSERT_TRUE(store.PurgeDeleted());
    // Of a and b, only b survives the purge.
    EXPECT_EQ(store.Count({}).value(), 1);
    EXPECT_TRUE(store.Load(b.id));
}

// A listener counts calls. Each of the four accepted changes below raises the count by one, from 1
// to 4. A refused write leaves it alone, and after Unlisten even an accepted Remove is not
// counted.
TEST_F(OneTruthTest, EveryChangeIsHeardAndOnlyWhileListening) {
    Store store = OpenOrDie(Path());
    int heard = 0;
    // The token returned here is what Unlisten takes to drop this callback.
    const int token = store.Listen([&] { ++heard; });
    Entry e = MakeEntry(9, 1);
    ASSERT_TRUE(store.Save(e));
    EXPECT_EQ(heard, 1);
    ASSERT_TRUE(store.SetNotes(e.id, e.revision, "x"));
    EXPECT_EQ(heard, 2);
    store.MarkDeleted({e.id});
    EXPECT_EQ(heard, 3);
    ASSERT_TRUE(store.UndoDelete());
    EXPECT_EQ(heard, 4);
    // A refused write changes nothing and says nothing.
    EXPECT_FALSE(store.SetNotes(e.id, e.revision, "y"));
    EXPECT_EQ(heard, 4);
    store.Unlisten(token);
    ASSERT_TRUE(store.Remove({e.id}));
    EXPECT_EQ(heard, 4);
}

// The journal is written, and its folder is then made read-only, by a tmpfs remount or else by
// permission bits, before the journal is opened again. Reading and search work, every write is
// refused with ReadOnly, and the file's bytes stay the same.
TEST_F(OneTruthTest, AReadOnlyJournalIsShownAndSearchedButNotWritten) {
    // Root writes through permission bits: a read-only file system is the
    // honest test there.
    const std::string folder = Path("ro");
    // A tmpfs of 1 << 20 bytes, that is 1 MiB, is mounted on the folder when the process may
    // mount.
    Tmpfs fs(folder, 1 << 20);
    if (!fs.mounted()) {
        // Without a mount, permission bits are the only way left, and root passes them, so the
        // test can only be skipped.
        if (geteuid() == 0) GTEST_SKIP() << "root without mount rights: nothing is read-only";
        std::filesystem::create_directories(folder);
    }
    const std::string path = folder + "/journal.sqlite";
    std::int64_t id = 0;
    {
        Store store = OpenOrDie(path);
        Entry e = MakeEntry(9, 2, 16);
        e.notes = "заметка про отпуск";
        ASSERT_TRUE(store.Save(e));
        id = e.id;
    }
    if (fs.mounted()) {
        ASSERT_TRUE(fs.RemountReadOnly());
    } else {
        // File mode 0444 and folder mode 0555 keep both the journal and any new file beside it
        // from being written.
        chmod(path.c_str(), 0444);
        chmod(folder.c_str(), 0555);
    }
    const std::string before = ReadBytes(path);
    {
        // Even with create set to true, the store opens, but only in read-only mode.
        Result<Store> store = Store::Open(path, true);
        ASSERT_TRUE(store) << store.failure().detail;
        EXPECT_TRUE(store->ReadOnly());
        EXPECT_EQ(store->WhyReadOnly(), Fault::ReadOnly);
        EXPECT_EQ(store->Count({}).value(), 1);
        EXPECT_EQ(store->Count({"отпуск"}).value(), 1);
        Result<Entry> loaded = store->Load(id);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->notes, "заметка про отпуск");
        Entry edited = *loaded;
        edited.notes = "другая";
        EXPECT_EQ(store->Save(edited).failure().kind, Fault::ReadOnly);
        EXPECT_EQ(store->SetNotes(id, loaded->revision, "x").failure().kind, Fault::ReadOnly);
        // The marking is not checked; the purge that follows must still be refused with ReadOnly.
        store->MarkDeleted({id});
        EXPECT_EQ(store->PurgeDeleted().failure().kind, Fault::ReadOnly);
    }
    EXPECT_EQ(ReadBytes(path), before);
    // No -wal file appears, so opening the journal created nothing beside it.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    // Restores write permission on the folder so the files inside can be removed.
    chmod(folder.c_str(), 0755);
}

// A FIFO that SQLite would open as the rollback journal waits for a writer
// that never comes; each kind of non-file is refused before SQLite looks.
TEST_F(OneTruthTest, AnythingButARegularFileBesideTheJournalIsRefusedAtOnce) {
    // suffix picks which file beside the journal is replaced, and an empty suffix means the
    // journal itself. kind says what takes its place.
    struct Row {
        const char* suffix;
        const char* kind;
    };
    const Row rows[] = {
        {"", "fifo"},           {"-journal", "fifo"},   {"-wal", "fifo"},    {"-shm", "fifo"},
        {"-journal", "socket"}, {"", "socket"},         {"-wal", "outside"}, {"", "outside"},
        {"-shm", "device"},     {"-journal", "folder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " as journal" + row.suffix);
        const std::string folder = Path(std::string("case") + row.kind + row.suffix);
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/journal.sqlite";
        // For a sidecar case a real journal is written first, so only the sidecar is odd.
        if (*row.suffix != '\0') {
            Store made = OpenOrDie(path);
            Entry e = MakeEntry(9, 1);
            ASSERT_TRUE(made.Save(e));
        }
        const std::string odd = path + row.suffix;
        // Removes whatever SQLite left at that name so the odd thing can take its place.
        std::filesystem::remove(odd);
        const std::string kind = row.kind;
        if (kind == "fifo") {
            ASSERT_EQ(mkfifo(odd.c_str(), 0600), 0) << std::strerror(errno);
        } else if (kind == "socket") {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // sun_path must hold the path and its terminating zero for strcpy, so a path that
            // would not fit stops the test here instead of running past the field.
            ASSERT_LT(odd.size(), sizeof(addr.sun_path));
            std::strcpy(addr.sun_path, odd.c_str());
            ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
            // Closing the descriptor leaves the bound socket file at odd.
            close(fd);
        } else if (kind == "outside") {
            WriteBytes(Path("elsewhere"), "");
            // The link points at a regular file in another folder. The last test shows that a link
            // within the journal's own folder is accepted.
            std::filesystem::create_symlink(Path("elsewhere"), odd);
        } else if (kind == "device") {
            std::filesystem::create_symlink("/dev/zero", odd);
        } else {
            std::filesystem::create_directories(odd);
        }
        const auto start = std::chrono::steady_clock::now();
        // Whether or not create is set, the open must fail with NotAFile and name the odd path,
        // not the journal.
        for (bool create : {false, true}) {
            Result<Store> store = Store::Open(path, create);
            ASSERT_FALSE(store);
            EXPECT_EQ(store.failure().kind, Fault::NotAFile) << store.failure().detail;
            EXPECT_EQ(store.failure().file, odd);
        }
        // One time bound covers both opens; a refusal made before any FIFO is opened returns at
        // once.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

// The relative target resolves inside the link's own folder, and the single saved entry is counted
// through the link.
TEST_F(OneTruthTest, ALinkToAJournalInItsOwnFolderIsTheJournal) {
    const std::string real = Path("real.sqlite");
    {
        Store store = OpenOrDie(real);
        Entry e = MakeEntry(9, 1);
        ASSERT_TRUE(store.Save(e));
    }
    std::filesystem::create_symlink("real.sqlite", Path());
    Store linked = OpenOrDie(Path(), false);
    EXPECT_EQ(linked.Count({}).value(), 1);
}

}  // namespace
}  // namespace ovlanta::journal::test
