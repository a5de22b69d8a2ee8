// Journals written by every earlier version open, are brought up to date in
// place, and lose nothing on the way.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "journal/search_words.h"
#include "journal_fixture.h"

namespace ovlanta::journal::test {
namespace {

// Version 4's index holds the entries' search terms, which only the
// library's folding makes; the rest is spelled out as that version wrote it.
std::string Version4() {
    // Each call makes one row of the contentless index, keyed by the entry id, from the entry's
    // texts. Because the index keeps no text of its own, these exact terms are also what must be
    // given back to delete the row, as Version5 does.
    const auto terms = [](std::int64_t id, std::vector<std::string_view> texts) {
        return "INSERT INTO entry_words(rowid, words) VALUES(" + std::to_string(id) + ", '" +
               SearchTerms(texts) + "');\n";
    };
    // content='' keeps only the terms, and prefix='1 2 3' adds prefix indexes of one to three
    // characters. Entry 1's texts go to terms() as question, notes, card names, reading, matching
    // the entry_body and entry values below.
    return R"sql(
PRAGMA application_id=1331055186;
CREATE TABLE entry(
  id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, created INTEGER NOT NULL,
  utc_offset INTEGER NOT NULL, spread_type INTEGER NOT NULL, spread_caption TEXT NOT NULL,
  question TEXT NOT NULL, manual INTEGER NOT NULL, updated INTEGER NOT NULL,
  cards TEXT NOT NULL, zone TEXT NOT NULL DEFAULT '',
  revision INTEGER NOT NULL DEFAULT 1);
CREATE INDEX entry_created ON entry(created, id);
CREATE TABLE entry_body(
  id INTEGER PRIMARY KEY REFERENCES entry(id) ON DELETE CASCADE,
  notes TEXT NOT NULL, reading TEXT NOT NULL, card_names TEXT NOT NULL DEFAULT '');
CREATE TABLE card(
  entry_id INTEGER NOT NULL REFERENCES entry(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL, place INTEGER NOT NULL, card INTEGER NOT NULL,
  PRIMARY KEY(entry_id, seq)) WITHOUT ROWID;
CREATE INDEX card_card ON card(card, entry_id);
CREATE VIRTUAL TABLE entry_words USING fts5(
  words, content='', tokenize='ascii', detail='none', prefix='1 2 3');
INSERT INTO entry VALUES(1, '0123456789abcdef0123456789abcdef', 1600000000, 180, 9,
  'Общий расклад', 'Старый вопрос', 0, 1600000100, '16,3', 'Europe/Moscow', 1);
INSERT INTO entry_body VALUES(1, 'Старые заметки', 'Текст о переменах', 'Башня Императрица');
INSERT INTO card VALUES(1, 0, 5, 16), (1, 1, 2, 3);
INSERT INTO entry VALUES(2, 'fedcba9876543210fedcba9876543210', 1600003600, 180, 5,
  'Расклад на работу', '', 1, 1600003600, '1', '', 1);
INSERT INTO entry_body VALUES(2, '', 'Маг', 'Маг');
INSERT INTO card VALUES(2, 0, 1, 1);
)sql" + terms(1, {"Старый вопрос", "Старые заметки", "Башня Императрица", "Текст о переменах"}) +
           terms(2, {"", "", "Маг", "Маг"}) + "PRAGMA user_version=4;\n";
}

// Version 5 is version 4 with the practice's columns and tables added; its
// second entry and card 1 carry the practice, which must come through. Its
// index holds that entry's terms with the practice's texts among them.
std::string Version5() {
    // Version 4's script is reused, then extended.
    std::string sql = Version4();
    sql.erase(sql.find("PRAGMA user_version=4;"));
    return sql + R"sql(
ALTER TABLE entry ADD COLUMN querent TEXT;
ALTER TABLE entry ADD COLUMN tags TEXT NOT NULL DEFAULT '';
ALTER TABLE entry ADD COLUMN outcome INTEGER NOT NULL DEFAULT 0;
ALTER TABLE entry ADD COLUMN day TEXT;
ALTER TABLE entry_body ADD COLUMN outcome_note TEXT NOT NULL DEFAULT '';
ALTER TABLE entry_body ADD COLUMN evening TEXT NOT NULL DEFAULT '';
CREATE INDEX entry_querent ON entry(querent, created) WHERE querent IS NOT NULL;
CREATE INDEX entry_open ON entry(created) WHERE outcome = 0;
CREATE UNIQUE INDEX entry_day ON entry(day) WHERE day IS NOT NULL;
CREATE TABLE entry_tag(
  entry_id INTEGER NOT NULL REFERENCES entry(id) ON DELETE CASCADE,
  tag TEXT NOT NULL,
  PRIMARY KEY(entry_id, tag)
) WITHOUT ROWID;
CREATE INDEX entry_tag_tag ON entry_tag(tag, entry_id);
CREATE TABLE card_note(
  card INTEGER PRIMARY KEY,
  text TEXT NOT NULL,
  revision INTEGER NOT NULL
);
UPDATE entry SET querent = 'Анна', tags = 'старое', outcome = 1 WHERE id = 2;
UPDATE entry_body SET outcome_note = 'Всё сбылось' WHERE id = 2;
INSERT INTO entry_tag VALUES(2, 'старое');
INSERT INTO card_note VALUES(1, 'Мой маг', 1);
INSERT INTO entry_words(entry_words, rowid, words) VALUES('delete', 2, ')sql" +
           SearchTerms({"", "", "Маг", "Маг"}) + R"sql(');
INSERT INTO entry_words(rowid, words) VALUES(2, ')sql" +
           SearchTerms({"", "", "Маг", "Маг", "Анна", "старое", "Всё сбылось", ""}) + R"sql(');
PRAGMA user_version=5;
)sql";
}

// What each earlier version wrote, as that version wrote it: its tables and
// two entries (16 "Башня" and 1 "Маг" among the cards). Spelled out here, not
// taken from the library, so that a change to the library's steps cannot
// change what an old file looks like.

const std::map<int, std::string>& OldJournals() {
    // Built once, on first call, so Version4 and Version5 run SearchTerms then and not during
    // static initialisation. Version 1 has no zone, card_names, revision or index. Versions 2 and
    // 3 index through a view that folds ё to е, with a unicode61 tokenizer. Version 3 adds the
    // revision column to version 2.
    static const std::map<int, std::string> journals = {
        {1, R"sql(
PRAGMA application_id=1331055186;
CREATE TABLE entry(
  id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, created INTEGER NOT NULL,
  utc_offset INTEGER NOT NULL, spread_type INTEGER NOT NULL, spread_caption TEXT NOT NULL,
  question TEXT NOT NULL, manual INTEGER NOT NULL, updated INTEGER NOT NULL,
  cards TEXT NOT NULL);
CREATE INDEX entry_created ON entry(created, id);
CREATE TABLE entry_body(
  id INTEGER PRIMARY KEY REFERENCES entry(id) ON DELETE CASCADE,
  notes TEXT NOT NULL, reading TEXT NOT NULL);
CREATE TABLE card(
  entry_id INTEGER NOT NULL REFERENCES entry(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL, place INTEGER NOT NULL, card INTEGER NOT NULL,
  PRIMARY KEY(entry_id, seq)) WITHOUT ROWID;
CREATE INDEX card_card ON card(card, entry_id);
INSERT INTO entry VALUES(1, '0123456789abcdef0123456789abcdef', 1600000000, 180, 9,
  'Общий расклад', 'Старый вопрос', 0, 1600000100, '16,3');
INSERT INTO entry_body VALUES(1, 'Старые заметки', 'Текст о переменах');
INSERT INTO card VALUES(1, 0, 5, 16), (1, 1, 2, 3);
INSERT INTO entry VALUES(2, 'fedcba9876543210fedcba9876543210', 1600003600, 180, 5,
  'Расклад на работу', '', 1, 1600003600, '1');
INSERT INTO entry_body VALUES(2, '', 'Маг');
INSERT INTO card VALUES(2, 0, 1, 1);
PRAGMA user_version=1;
)sql"},
        {2, R"sql(
PRAGMA application_id=1331055186;
CREATE TABLE entry(
  id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, created INTEGER NOT NULL,
  utc_offset INTEGER NOT NULL, spread_type INTEGER NOT NULL, spread_caption TEXT NOT NULL,
  question TEXT NOT NULL, manual INTEGER NOT NULL, updated INTEGER NOT NULL,
  cards TEXT NOT NULL, zone TEXT NOT NULL DEFAULT '');
CREATE INDEX entry_created ON entry(created, id);
CREATE TABLE entry_body(
  id INTEGER PRIMARY KEY REFERENCES entry(id) ON DELETE CASCADE,
  notes TEXT NOT NULL, reading TEXT NOT NULL, card_names TEXT NOT NULL DEFAULT '');
CREATE TABLE card(
  entry_id INTEGER NOT NULL REFERENCES entry(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL, place INTEGER NOT NULL, card INTEGER NOT NULL,
  PRIMARY KEY(entry_id, seq)) WITHOUT ROWID;
CREATE INDEX card_card ON card(card, entry_id);
CREATE VIEW entry_search AS
  SELECT e.id AS id,
         replace(replace(e.question, 'ё', 'е'), 'Ё', 'Е') AS question,
         replace(replace(b.notes, 'ё', 'е'), 'Ё', 'Е') AS notes,
         replace(replace(b.card_names, 'ё', 'е'), 'Ё', 'Е') AS card_names,
         replace(replace(b.reading, 'ё', 'е'), 'Ё', 'Е') AS reading
  FROM entry e JOIN entry_body b ON b.id = e.id;
CREATE VIRTUAL TABLE entry_text USING fts5(
  question, notes, card_names, reading,
  content='entry_search', content_rowid='id',
  tokenize='unicode61 remove_diacritics 2');
INSERT INTO entry VALUES(1, '0123456789abcdef0123456789abcdef', 1600000000, 180, 9,
  'Общий расклад', 'Старый вопрос', 0, 1600000100, '16,3', 'Europe/Moscow');
INSERT INTO entry_body VALUES(1, 'Старые заметки', 'Текст о переменах', 'Башня Императрица');
INSERT INTO card VALUES(1, 0, 5, 16), (1, 1, 2, 3);
INSERT INTO entry VALUES(2, 'fedcba9876543210fedcba9876543210', 1600003600, 180, 5,
  'Расклад на работу', '', 1, 1600003600, '1', '');
INSERT INTO entry_body VALUES(2, '', 'Маг', 'Маг');
INSERT INTO card VALUES(2, 0, 1, 1);
INSERT INTO entry_text(entry_text) VALUES('rebuild');
PRAGMA user_version=2;
)sql"},
        {3, R"sql(
PRAGMA application_id=1331055186;
CREATE TABLE entry(
  id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, created INTEGER NOT NULL,
  utc_offset INTEGER NOT NULL, spread_type INTEGER NOT NULL, spread_caption TEXT NOT NULL,
  question TEXT NOT NULL, manual INTEGER NOT NULL, updated INTEGER NOT NULL,
  cards TEXT NOT NULL, zone TEXT NOT NULL DEFAULT '',
  revision INTEGER NOT NULL DEFAULT 1);
CREATE INDEX entry_created ON entry(created, id);
CREATE TABLE entry_body(
  id INTEGER PRIMARY KEY REFERENCES entry(id) ON DELETE CASCADE,
  notes TEXT NOT NULL, reading TEXT NOT NULL, card_names TEXT NOT NULL DEFAULT '');
CREATE TABLE card(
  entry_id INTEGER NOT NULL REFERENCES entry(id) ON DELETE CASCADE,
  seq INTEGER NOT NULL, place INTEGER NOT NULL, card INTEGER NOT NULL,
  PRIMARY KEY(entry_id, seq)) WITHOUT ROWID;
CREATE INDEX card_card ON card(card, entry_id);
CREATE VIEW entry_search AS
  SELECT e.id AS id,
         replace(replace(e.question, 'ё', 'е'), 'Ё', 'Е') AS question,
         replace(replace(b.notes, 'ё', 'е'), 'Ё', 'Е') AS notes,
         replace(replace(b.card_names, 'ё', 'е'), 'Ё', 'Е') AS card_names,
         replace(replace(b.reading, 'ё', 'е'), 'Ё', 'Е') AS reading
  FROM entry e JOIN entry_body b ON b.id = e.id;
CREATE VIRTUAL TABLE entry_text USING fts5(
  question, notes, card_names, reading,
  content='entry_search', content_rowid='id',
  tokenize='unicode61 remove_diacritics 2');
INSERT INTO entry VALUES(1, '0123456789abcdef0123456789abcdef', 1600000000, 180, 9,
  'Общий расклад', 'Старый вопрос', 0, 1600000100, '16,3', 'Europe/Moscow', 1);
INSERT INTO entry_body VALUES(1, 'Старые заметки', 'Текст о переменах', 'Башня Императрица');
INSERT INTO card VALUES(1, 0, 5, 16), (1, 1, 2, 3);
INSERT INTO entry VALUES(2, 'fedcba9876543210fedcba9876543210', 1600003600, 180, 5,
  'Расклад на работу', '', 1, 1600003600, '1', '', 1);
INSERT INTO entry_body VALUES(2, '', 'Маг', 'Маг');
INSERT INTO card VALUES(2, 0, 1, 1);
INSERT INTO entry_text(entry_text) VALUES('rebuild');
PRAGMA user_version=3;
)sql"},
        {4, Version4()},
        {5, Version5()},
    };
    return journals;
}

// For each version below the current one there must be a key. If SchemaVersion() returned 6, keys
// 1 to 5 would be needed.
TEST(OldJournals, EveryEarlierVersionHasAJournalHere) {
    // A new schema version needs the journal of the version before it here,
    // or the test below would not try the new step.
    for (int version = 1; version < SchemaVersion(); ++version)
        EXPECT_TRUE(OldJournals().count(version)) << "no journal of version " << version;
}

using MigrationTest = JournalTest;

// Each old file is written to its own path, then opened without create, so bringing it up to date
// happens inside Open. The checks after that show that what was kept, what was added and the index
// all agree.
TEST_F(MigrationTest, EachEarlierVersionOpensUpToDateWithEverythingKept) {
    for (const auto& [version, sql] : OldJournals()) {
        SCOPED_TRACE("version " + std::to_string(version));
        const std::string path = Path("v" + std::to_string(version) + ".sqlite");
        // sqlite3_open creates the file, so the script runs against an empty database.
        RawExec(path, sql);
        {
            Store store = OpenOrDie(path, false);
            EXPECT_FALSE(store.ReadOnly());
            Result<Entry> first = store.Load(1);
            ASSERT_TRUE(first);
            EXPECT_EQ(first->uid, "0123456789abcdef0123456789abcdef");
            EXPECT_EQ(first->createdUnix, 1600000000);
            EXPECT_EQ(first->utcOffsetMinutes, 180);
            EXPECT_EQ(first->spreadCaption, "Общий расклад");
            EXPECT_EQ(first->question, "Старый вопрос");
            EXPECT_EQ(first->notes, "Старые заметки");
            // Cards come back in seq order as {place, card}, from the card table's rows (1, 0, 5,
            // 16) and (1, 1, 2, 3).
            EXPECT_EQ(first->cards, (std::vector<Card>{{5, 16}, {2, 3}}));
            // Entry 2 was written with manual = 1 in every version.
            EXPECT_TRUE(store.Load(2)->manual);
            // The old entries are searchable, by their texts and card names.
            EXPECT_EQ(store.Count({"перемен"}).value(), 1);
            EXPECT_EQ(store.Count({"башня"}).value(), 1);
            EXPECT_EQ(store.Count({"маг"}).value(), 1);
            EXPECT_EQ(store.Count({"заметки"}).value(), 1);
            // Found inside words too, and by the first keys typed.
            EXPECT_EQ(store.Count({"ашн"}).value(), 1);
            EXPECT_EQ(store.Count({"МЕТК"}).value(), 1);
            EXPECT_EQ(store.Count({"ре"}).value(), 1);
            EXPECT_EQ(store.Count({"м"}).value(), 2);
            // Every old entry starts at the first revision, and is written from it.
            EXPECT_EQ(first->revision, 1);
            Entry edited = *first;
            edited.notes = "Новые заметки";
            ASSERT_TRUE(store.Save(edited));
            // Saving from revision 1 moves the stored revision to 2.
            EXPECT_EQ(store.Load(1)->revision, 2);
            // The index follows the edit: the new notes are found straight away.
            EXPECT_EQ(store.Count({"новые"}).value(), 1);
            // The practice's fields start empty, and are written and found
            // like the rest.
            EXPECT_TRUE(first->querent.empty());
            EXPECT_TRUE(first->tags.empty());
            EXPECT_EQ(first->outcome, Outcome::Unknown);
            EXPECT_TRUE(first->day.empty());
            ASSERT_TRUE(store.SetTags(1, edited.revision, {"работа"}));
            // "абот" lies inside the tag "работа", so tags reach the same index as the texts.
            EXPECT_EQ(store.Count({"абот"}).value(), 1);
            Filter byTag;
            byTag.tag = "работа";
            EXPECT_EQ(store.Count(byTag).value(), 1);
            // No old file has a note for card 16; version 5 has one only for card 1.
            EXPECT_TRUE(store.SetCardNote(16, 0, "моя башня"));
            EXPECT_EQ(store.FindCardNotes("башн").value(), std::vector<int>{16});
            // And new ones go in beside them.
            Entry e = MakeEntry(9, 1, 16);
            // MakeEntry's texts say only "Карта 16". If "башня" then counts 2, the new entry was
            // matched through its card number, not through any text the test gave it.
            ASSERT_TRUE(store.Save(e));
            EXPECT_EQ(store.Count({"башня"}).value(), 2);
            // Old entries have no photos and take them.
            EXPECT_TRUE(store.Photos(1).value().empty());
            ASSERT_TRUE(store.AddPhoto(1, {"\xFF\xD8\xFF photo", 4, 3, "\x89PNG\r\n\x1A\n"}));
            EXPECT_EQ(store.Photos(1).value().size(), 1u);
            EXPECT_EQ(store.PhotoBytes(store.Photos(1).value()[0].id).value(),
                      "\xFF\xD8\xFF photo");
            // Only version 5 has the practice's columns, so only its entry 2 carries a querent,
            // tag, outcome and outcome note.
            if (version == 5) {
                // What the practice wrote comes through, and is found.
                const Entry second = store.Load(2).value();
                EXPECT_EQ(second.querent, "Анна");
                EXPECT_EQ(second.tags, std::vector<std::string>{"старое"});
                // The outcome column held 1 for entry 2, which comes back as Outcome::Yes.
                EXPECT_EQ(second.outcome, Outcome::Yes);
                EXPECT_EQ(second.outcomeNote, "Всё сбылось");
                // "сбыл" is in the outcome note alone, which reached the index only through
                // version 5's re-inserted terms or the migration's own indexing.
                EXPECT_EQ(store.Count({"сбыл"}).value(), 1);
                byTag.tag = "старое";
                EXPECT_EQ(store.Count(byTag).value(), 1);
                EXPECT_EQ(store.LoadCardNote(1).value().text, "Мой маг");
            }
        }
        // These raw checks run after the store's scope has closed it. They read the file as any
        // SQLite client would.
        EXPECT_EQ(RawQueryText(path, "PRAGMA user_version"), std::to_string(SchemaVersion()));
        EXPECT_EQ(RawQueryText(path, "PRAGMA integrity_check"), "ok");
        // The name entry_words is used for every version, so files from versions 1 to 3 (which had
        // entry_text or no index) must end up with it. fts5's integrity-check makes the statement
        // fail, and so RawExec's assert, when the index is inconsistent.
        RawExec(path, "INSERT INTO entry_words(entry_words, rank) VALUES('integrity-check', 1)");
        // journal_mode reads "wal" from a fresh connection only if WAL was set on the file itself.
        EXPECT_EQ(RawQueryText(path, "PRAGMA journal_mode"), "wal");
        // A second open finds nothing left to do.
        Store again = OpenOrDie(path, false);
        EXPECT_EQ(again.Count({}).value(), 3);
        EXPECT_EQ(again.Load(1)->tags, std::vector<std::string>{"работа"});
    }
}

// Versions 2 and 3 are the ones whose own index (entry_text, unicode61) can still answer searches.
// A file that cannot be written cannot be brought up to date, so the store must search through
// that old index.
TEST_F(MigrationTest, AnOlderJournalThatCannotBeWrittenIsSearchedWithItsOwnIndex) {
    for (int version : {2, 3}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const std::string folder = Path("ro" + std::to_string(version));
        Tmpfs fs(folder, 1 << 20);
        if (!fs.mounted()) {
            // GTEST_SKIP ends the whole test, not just this version.
            if (geteuid() == 0) GTEST_SKIP() << "root without mount rights: nothing is read-only";
            std::filesystem::create_directories(folder);
        }
        const std::string path = folder + "/journal.sqlite";
        RawExec(path, OldJournals().at(version));
        if (fs.mounted()) {
            ASSERT_TRUE(fs.RemountReadOnly());
        } else {
            // The file and its folder both lose write rights, so SQLite can neither change the
            // file nor create a -wal or -journal file next to it.
            chmod(path.c_str(), 0444);
            chmod(folder.c_str(), 0555);
        }
        {
            Result<Store> store = Store::Open(path, false);
            ASSERT_TRUE(store) << store.failure().detail;
            EXPECT_TRUE(store->ReadOnly());
            // Its index knows word starts only, and answers for them.
            EXPECT_EQ(store->Count({"башн"}).value(), 1);
            EXPECT_EQ(store->Count({"ЗАМЕТКИ перемен"}).value(), 1);
            EXPECT_EQ(store->Count({"маг"}).value(), 1);
            EXPECT_EQ(store->Count({"колесо"}).value(), 0);
        }
        // An unchanged user_version shows that Open did not migrate the file.
        EXPECT_EQ(RawQueryText(path, "PRAGMA user_version"), std::to_string(version));
        // The folder's write rights come back so that TearDown's remove_all can empty it; TearDown
        // resets rights only on the test folder itself.
        chmod(folder.c_str(), 0755);
    }
}

// A version 1 file whose next step cannot finish. Open must fail, naming the file, and every check
// afterwards reads the file as version 1 left it.
TEST_F(MigrationTest, AFailedMigrationLeavesTheOldJournalAsItWas) {
    const std::string path = Path();
    RawExec(path, OldJournals().at(1));
    // Something in the way of the step: a table with the name it creates.
    RawExec(path, "CREATE TABLE entry_text(x)");
    Result<Store> store = Store::Open(path, false);
    ASSERT_FALSE(store);
    EXPECT_EQ(store.failure().file, path);
    EXPECT_EQ(RawQueryText(path, "PRAGMA user_version"), "1");
    EXPECT_EQ(RawQueryText(path, "SELECT count(*) FROM entry"), "2");
    // Version 1's entry table has 10 columns. Any column the failed step had added (zone, from
    // version 2 on) would raise the count.
    EXPECT_EQ(RawQueryText(path, "SELECT count(*) FROM pragma_table_info('entry')"), "10");
}

}  // namespace
}  // namespace ovlanta::journal::test
