// Saving, updating, removing and reading entries back.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "journal_fixture.h"

namespace ovlanta::journal::test {
namespace {

using StoreTest = JournalTest;

// Opening an absent journal without create must fail with NoJournal, naming the exact path, and
// leave dir_ with nothing in it.
TEST_F(StoreTest, OpeningWithoutCreateWritesNothingAnywhere) {
    const std::string path = Path("data/ovlanta/journal.sqlite");
    Result<Store> store = Store::Open(path, false);
    ASSERT_FALSE(store);
    EXPECT_EQ(store.failure().kind, Fault::NoJournal);
    EXPECT_EQ(store.failure().file, path);
    EXPECT_TRUE(std::filesystem::is_empty(dir_)) << "not even the folder may be made";
}

// Create makes every missing folder. The inner block closes the store before the folder is listed,
// so the listing shows what stays after closing, which must be only the journal itself.
TEST_F(StoreTest, CreateMakesFoldersAndOnlyTheJournal) {
    const std::string path = Path("data/ovlanta/journal.sqlite");
    {
        Store store = OpenOrDie(path);
        EXPECT_FALSE(store.ReadOnly());
    }
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(Path("data/ovlanta")))
        names.push_back(item.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"journal.sqlite"}) << "no temporary file is left";
    // A separate raw connection checks that the file is left in WAL mode and is stamped with the
    // schema version in user_version.
    EXPECT_EQ(RawQueryText(path, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(RawQueryText(path, "PRAGMA user_version"), std::to_string(SchemaVersion()));
}

// Save writes id, a 32-character uid and updatedUnix back into e, so comparing the loaded entry
// with e checks both the given fields and those Save filled in.
TEST_F(StoreTest, SaveLoadRoundTripKeepsEveryField) {
    Store store = OpenOrDie(Path());
    Entry e = MakeEntry(7, 22, 5);
    e.createdUnix = 1'700'000'000;
    e.utcOffsetMinutes = -330;
    e.zone = "Asia/Kolkata";
    // Quotes, a backslash, a newline, a tab and a control byte check that the texts come back byte
    // for byte; the offset of -330 checks negative offsets.
    e.question = "Что \"будет\" \\ завтра?";
    e.notes = "строка 1\nстрока 2\ttab\x01";
    e.manual = true;
    ASSERT_TRUE(store.Save(e));
    EXPECT_GT(e.id, 0);
    EXPECT_EQ(e.uid.size(), 32u);
    EXPECT_GT(e.updatedUnix, 0);
    Result<Entry> back = store.Load(e.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, e);
}

// A nonzero id makes Save update that row, keeping id and uid; adding and then dropping cards
// checks that the stored cards follow the entry both ways.
TEST_F(StoreTest, SavingAgainUpdatesAndIdZeroMakesANewEntry) {
    Store store = OpenOrDie(Path());
    Entry e = MakeEntry(9, 2);
    ASSERT_TRUE(store.Save(e));
    const std::int64_t first = e.id;
    const std::string uid = e.uid;
    // More draws, then the same reading saved again.
    e.cards.push_back({3, 20});
    e.reading += "ещё карта";
    ASSERT_TRUE(store.Save(e));
    EXPECT_EQ(e.id, first);
    EXPECT_EQ(e.uid, uid);
    ASSERT_EQ(store.Count({}).value(), 1);
    EXPECT_EQ(store.Load(first)->cards.size(), 3u);
    // Cards removed are removed too, not left behind.
    e.cards.resize(1);
    ASSERT_TRUE(store.Save(e));
    EXPECT_EQ(store.Load(first)->cards, e.cards);
    // The summary's card list and CardCounts must also see just the one remaining card, so the
    // dropped card rows are gone from every answer.
    EXPECT_EQ(store.Query({}).value().front().cards, std::vector<int>{e.cards[0].card});
    std::array<int, kJournalCards> counts{};
    counts[static_cast<std::size_t>(e.cards[0].card - 1)] = 1;
    EXPECT_EQ(store.CardCounts({}).value(), counts);

    Entry next = MakeEntry(9, 1);  // after a reset: a fresh entry
    ASSERT_TRUE(store.Save(next));
    // next still has id 0, so Save inserts a second row with a new id and uid.
    EXPECT_NE(next.id, first);
    EXPECT_NE(next.uid, uid);
    EXPECT_EQ(store.Count({}).value(), 2);
}

// After Remove the entry's id matches no row, yet saving the same object must still succeed under
// a nonzero id, and its new notes must read back.
TEST_F(StoreTest, SavingAnEntryRemovedMeanwhileKeepsItAsNew) {
    Store store = OpenOrDie(Path());
    Entry e = MakeEntry(9, 3);
    ASSERT_TRUE(store.Save(e));
    const std::int64_t old = e.id;
    ASSERT_TRUE(store.Remove({old}));
    e.notes = "после удаления";
    ASSERT_TRUE(store.Save(e));
    EXPECT_NE(e.id, 0);
    Result<Entry> back = store.Load(e.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->notes, "после удаления");
}

// Each row spoils one field of a good entry. Save must fail as Invalid, leave every field of e as
// it was, and write nothing, so the count is still 0 at the end. Spread types 4 and 10 sit just
// outside the types 5 to 9 that save elsewhere.
TEST_F(StoreTest, InvalidEntriesAreRefusedAndNothingIsWritten) {
    Store store = OpenOrDie(Path());
    struct Row {
        const char* name;
        void (*spoil)(Entry&);
    };
    const Row rows[] = {
        {"place 0", [](Entry& e) { e.cards[0].place = 0; }},
        {"place 23", [](Entry& e) { e.cards[0].place = 23; }},
        {"card 0", [](Entry& e) { e.cards[0].card = 0; }},
        {"card 23", [](Entry& e) { e.cards[0].card = 23; }},
        {"two cards on a place", [](Entry& e) { e.cards[1].place = e.cards[0].place; }},
        {"a card twice", [](Entry& e) { e.cards[1].card = e.cards[0].card; }},
        {"spread type 4", [](Entry& e) { e.spreadType = 4; }},
        {"spread type 10", [](Entry& e) { e.spreadType = 10; }},
        {"question of two lines", [](Entry& e) { e.question = "a\nb"; }},
        {"reading not UTF-8", [](Entry& e) { e.reading = "\xC2\xC0\xCD"; }},
        {"notes with a NUL", [](Entry& e) { e.notes = std::string("a\0b", 3); }},
        {"bad uid", [](Entry& e) { e.uid = "XYZ"; }},
        {"negative date", [](Entry& e) { e.createdUnix = -1; }},
        {"offset of a day", [](Entry& e) { e.utcOffsetMinutes = 24 * 60; }},
        {"more than 22 cards",
         [](Entry& e) {
             e = MakeEntry(9, 22);
             e.cards.push_back({1, 1});
         }},
    };
    for (const Row& row : rows) {
        Entry e = MakeEntry(9, 3);
        row.spoil(e);
        const Entry before = e;
        Status saved = store.Save(e);
        ASSERT_FALSE(saved) << row.name;
        EXPECT_EQ(saved.failure().kind, Fault::Invalid) << row.name;
        EXPECT_EQ(e, before) << row.name;
    }
    EXPECT_EQ(store.Count({}).value(), 0);
}

TEST_F(StoreTest, QuestionAndNotesAreKeptOnTheirOwn) {
    Store store = OpenOrDie(Path());
    Entry e = MakeEntry(8, 4);
    ASSERT_TRUE(store.Save(e));
    // SetQuestion takes the revision last seen and returns the new one, and SetNotes must then be
    // given that revision.
    Result<std::int64_t> asked = store.SetQuestion(e.id, e.revision, "Новый вопрос");
    ASSERT_TRUE(asked);
    ASSERT_TRUE(store.SetNotes(e.id, *asked, "Заметка\nна две строки"));
    {
        // Another connection (another run of the program) sees both.
        Store other = OpenOrDie(Path(), false);
        Result<Entry> back = other.Load(e.id);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->question, "Новый вопрос");
        EXPECT_EQ(back->notes, "Заметка\nна две строки");
        EXPECT_EQ(back->reading, e.reading);
    }
    // An id that matches no row gives NoEntry. A two-line question with a revision that was never
    // issued fails as Invalid.
    EXPECT_EQ(store.SetNotes(e.id + 100, 1, "x").failure().kind, Fault::NoEntry);
    EXPECT_EQ(store.SetQuestion(e.id, e.revision + 2, "две\nстроки").failure().kind,
              Fault::Invalid);
    EXPECT_EQ(store.Load(e.id + 100).failure().kind, Fault::NoEntry);
}

TEST_F(StoreTest, RemoveTakesEntriesCardsAndSearchTextAway) {
    Store store = OpenOrDie(Path());
    Entry a = MakeEntry(9, 3);
    a.question = "уникальноеслово";
    Entry b = MakeEntry(9, 3);
    ASSERT_TRUE(store.Save(a));
    ASSERT_TRUE(store.Save(b));
    // Removing 9999, which matches no row, is not an error. The 3 card rows and the single body
    // row left all belong to b.
    ASSERT_TRUE(store.Remove({a.id, 9999}));
    EXPECT_EQ(store.Load(a.id).failure().kind, Fault::NoEntry);
    EXPECT_TRUE(store.Load(b.id));
    EXPECT_EQ(store.Count({"уникальноеслово"}).value(), 0);
    EXPECT_EQ(RawQueryText(Path(), "SELECT count(*) FROM card"), "3");
    EXPECT_EQ(RawQueryText(Path(), "SELECT count(*) FROM entry_body"), "1");
    // Runs FTS5's integrity-check on the word index through its special insert; SQLite's own
    // integrity_check must then answer ok.
    RawExec(Path(), "INSERT INTO entry_words(entry_words, rank) VALUES('integrity-check', 1)");
    EXPECT_EQ(RawQueryText(Path(), "PRAGMA integrity_check"), "ok");
}

TEST_F(StoreTest, ListIsNewestFirstWithCardsInDrawOrder) {
    Store store = OpenOrDie(Path());
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 5; ++i) {
        Entry e = MakeEntry(5 + i, 3, 20);  // cards 20, 21, 22
        // Two entries share a second: the later save comes first.
        e.createdUnix = 1'000'000 + (i / 2) * 60;
        ASSERT_TRUE(store.Save(e));
        ids.push_back(e.id);
    }
    Result<std::vector<Summary>> list = store.Query({});
    ASSERT_TRUE(list);
    std::vector<std::int64_t> order;
    for (const Summary& s : *list) order.push_back(s.id);
    EXPECT_EQ(order, (std::vector<std::int64_t>{ids[4], ids[3], ids[2], ids[1], ids[0]}));
    EXPECT_EQ(list->front().cards, (std::vector<int>{20, 21, 22}));
    // The first summary is i=4, so its spread type is 5+4=9.
    EXPECT_EQ(list->front().spreadType, 9);
    EXPECT_EQ(list->front().spreadCaption, "Расклад 9");

    // A page of two rows after skipping the first gives ids[3] and then ids[2].
    Result<std::vector<Summary>> page = store.Query({}, 2, 1);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->size(), 2u);
    EXPECT_EQ((*page)[0].id, ids[3]);
    EXPECT_EQ((*page)[1].id, ids[2]);
}

// Sets or unsets an environment variable until destroyed.
class EnvVar {
  public:
    // Keeps a copy of any old value before changing it; a null value unsets the variable.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts back the saved value, or unsets the variable if it was unset before.
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Kept as the pointer given, so the name must outlive the object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

// XDG_DATA_HOME is used only when it is absolute, and it is joined untrimmed, so a trailing slash
// shows up doubled. Otherwise HOME with .local/share is used, and when HOME is unset or empty as
// well, the path is empty.
TEST(DefaultPath, FollowsXdgDataHomeElseHome) {
    const struct {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* path;
    } rows[] = {
        {"/data", "/home/u", "/data/ovlanta/journal.sqlite"},
        {"/data/", "/home/u", "/data//ovlanta/journal.sqlite"},
        {nullptr, "/home/u", "/home/u/.local/share/ovlanta/journal.sqlite"},
        {"", "/home/u", "/home/u/.local/share/ovlanta/journal.sqlite"},
        // A relative XDG_DATA_HOME is ignored.
        {"data", "/home/u", "/home/u/.local/share/ovlanta/journal.sqlite"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        {"/data", nullptr, "/data/ovlanta/journal.sqlite"},
    };
    for (const auto& row : rows) {
        // Both variables are set for this row only and are restored when the loop body ends, HOME
        // first.
        const EnvVar xdg("XDG_DATA_HOME", row.xdg);
        const EnvVar home("HOME", row.home);
        EXPECT_EQ(DefaultPath(), row.path)
            << (row.xdg ? row.xdg : "(unset)") << " " << (row.home ? row.home : "(unset)");
    }
}

}  // namespace
}  // namespace ovlanta::journal::test
