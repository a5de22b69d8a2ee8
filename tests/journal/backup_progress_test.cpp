// The progress of a backup and of its import counts entries, as the window
// says it does, and nothing else: not the notes on the cards, which travel
// in the same file, nor the cards inside an entry.
#include <string>
#include <vector>

#include "journal_fixture.h"

namespace ovlanta::journal::test {
namespace {

using BackupProgressTest = JournalTest;

// Every report of one run: done never falls back nor passes total, and the
// last one is where the run ended.
struct Progress {
    bool ordered = true;
    std::int64_t done = -1;
    std::int64_t total = -1;
    BackupControl Control() {
        BackupControl control;
        control.progress = [this](std::int64_t d, std::int64_t t) {
            ordered = ordered && d >= done && d <= t;
            done = d;
            total = t;
        };
        return control;
    }
};

// A journal of `entries` readings (each with a few cards) and a note on
// each of the first `notes` cards.
void Fill(Store& store, int entries, int notes) {
    for (int i = 0; i < entries; ++i) {
        Entry e = MakeEntry(9, 3, 1 + i % 22);
        ASSERT_TRUE(store.Save(e));
    }
    for (int card = 1; card <= notes; ++card) {
        // Brackets in the text are no entries either.
        const std::string text = "заметка {\"entries\":[{}]} о карте " + std::to_string(card);
        ASSERT_TRUE(store.SetCardNote(card, 0, text));
    }
}

TEST_F(BackupProgressTest, ExportAndImportCountTheEntriesAloneAndEndAtTheirTotal) {
    struct Case {
        int entries;
        int notes;
    };
    for (const Case c : {Case{3, 22}, Case{5, 1}, Case{0, 4}, Case{4, 0}}) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries, " + std::to_string(c.notes) +
                     " card notes");
        const std::string tag = std::to_string(c.entries) + "-" + std::to_string(c.notes);
        Store mine = OpenOrDie(Path("mine-" + tag + ".sqlite"));
        Fill(mine, c.entries, c.notes);
        const std::string backup = Path("backup-" + tag + ".json");

        Progress exported;
        ASSERT_TRUE(mine.ExportBackup(backup, exported.Control()));
        EXPECT_TRUE(exported.ordered);
        EXPECT_EQ(exported.done, c.entries);
        EXPECT_EQ(exported.total, c.entries);

        Store theirs = OpenOrDie(Path("theirs-" + tag + ".sqlite"));
        Progress imported;
        Result<std::int64_t> added = theirs.ImportBackup(backup, imported.Control());
        ASSERT_TRUE(added) << added.failure().detail;
        EXPECT_EQ(*added, c.entries);
        EXPECT_TRUE(imported.ordered);
        EXPECT_EQ(imported.done, c.entries);
        EXPECT_EQ(imported.total, c.entries);
    }
}

// The members of the file may come in any order: notes before the entries
// are not counted as entries either.
TEST_F(BackupProgressTest, CardNotesBeforeTheEntriesAreNotCounted) {
    std::vector<Entry> entries;
    for (int i = 0; i < 2; ++i) {
        entries.push_back(MakeEntry(5, 2, 3 + i));
        entries.back().uid = std::string(32, static_cast<char>('a' + i));
        entries.back().createdUnix = entries.back().updatedUnix = 1'600'000'000 + i;
    }
    const std::vector<CardNote> notes = {{1, "Маг", 0}, {2, "Жрица", 0}, {3, "Императрица", 0}};
    const std::string whole = WriteBackup(entries, notes);
    const std::size_t list = whole.find('[');
    const std::size_t tail = whole.rfind("],\"cardNotes\":");
    const std::string reordered = "{\"format\":\"ovlanta-journal\",\"version\":2," +
                                  whole.substr(tail + 2, whole.rfind('}') - tail - 2) +
                                  ",\"entries\":" + whole.substr(list, tail + 1 - list) + "}";
    ASSERT_EQ(ParseBackup(reordered).value().size(), entries.size()) << reordered;
    WriteBytes(Path("backup.json"), reordered);

    Store store = OpenOrDie(Path());
    Progress imported;
    ASSERT_EQ(store.ImportBackup(Path("backup.json"), imported.Control()).value(), 2);
    EXPECT_TRUE(imported.ordered);
    EXPECT_EQ(imported.done, 2);
    EXPECT_EQ(imported.total, 2);
    EXPECT_EQ(store.LoadCardNote(3)->text, "Императрица");
}

}  // namespace
}  // namespace ovlanta::journal::test
