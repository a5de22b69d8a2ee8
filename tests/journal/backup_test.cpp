// The backup of the whole journal: a round trip loses nothing, a second
// import adds nothing, and a damaged or hostile file adds nothing either.
#include <filesystem>
#include <map>
#include <set>

#include "journal_fixture.h"

namespace ovlanta::journal::test {
namespace {

using BackupTest = JournalTest;

std::vector<Entry> AllEntries(const Store& store) {
    std::vector<Entry> entries;
    const Result<std::vector<Summary>> list = store.Query({});
    for (const Summary& s : list.value()) entries.push_back(store.Load(s.id).value());
    return entries;
}

// Entries compared without the id each journal gives them.
std::map<std::string, Entry> ByUid(std::vector<Entry> entries) {
    std::map<std::string, Entry> map;
    for (Entry& e : entries) {
        e.id = 0;
        map[e.uid] = e;
    }
    return map;
}

TEST_F(BackupTest, RoundTripToAnotherJournalLosesNothing) {
    Store mine = OpenOrDie(Path("mine.sqlite"));
    for (int i = 0; i < 6; ++i) {
        Entry e = MakeEntry(5 + i % 5, i * 4 % 23, i + 3);
        e.createdUnix = 1'600'000'000 + i;
        e.question = i == 0 ? "" : "Вопрос №" + std::to_string(i) + " \"в кавычках\" \\ /";
        e.notes = std::string("управляющие \x01\x1f и \t\r\n, эмодзи \xF0\x9F\x83\x8F");
        e.manual = i % 2 == 1;
        e.zone = i == 1 ? "" : "Europe/Samara";
        e.utcOffsetMinutes = -720 + i * 300;
        ASSERT_TRUE(mine.Save(e));
    }
    const std::string backup = Path("backup.json");
    ASSERT_TRUE(mine.ExportBackup(backup));

    Store theirs = OpenOrDie(Path("theirs.sqlite"));
    Result<int> added = theirs.ImportBackup(backup);
    ASSERT_TRUE(added) << added.failure().detail;
    EXPECT_EQ(*added, 6);
    EXPECT_EQ(ByUid(AllEntries(theirs)), ByUid(AllEntries(mine)));
    // The imported entries are searchable like any other.
    EXPECT_EQ(theirs.Count({"кавычках"}).value(), 5);

    // The same backup again, or back into the journal it came from: nothing new.
    EXPECT_EQ(theirs.ImportBackup(backup).value(), 0);
    EXPECT_EQ(mine.ImportBackup(backup).value(), 0);
    EXPECT_EQ(theirs.Count({}).value(), 6);
    EXPECT_EQ(mine.Count({}).value(), 6);

    // Only entries a journal lacks are added.
    Entry extra = MakeEntry(9, 1);
    ASSERT_TRUE(mine.Save(extra));
    ASSERT_TRUE(mine.ExportBackup(backup));
    EXPECT_EQ(theirs.ImportBackup(backup).value(), 1);
    EXPECT_EQ(theirs.Count({}).value(), 7);
}

TEST_F(BackupTest, AnEmptyJournalBacksUpAndRestoresEmpty) {
    Store store = OpenOrDie(Path());
    ASSERT_TRUE(store.ExportBackup(Path("empty.json")));
    EXPECT_EQ(store.ImportBackup(Path("empty.json")).value(), 0);
    Result<std::vector<Entry>> parsed = ParseBackup(ReadBytes(Path("empty.json")));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->empty());
}

TEST_F(BackupTest, ExportReplacesAnOldBackupOnlyWhenWhole) {
    Store store = OpenOrDie(Path());
    Entry e = MakeEntry(9, 3);
    ASSERT_TRUE(store.Save(e));
    const std::string backup = Path("backup.json");
    WriteBytes(backup, "old backup");
    ASSERT_TRUE(store.ExportBackup(backup));
    EXPECT_EQ(ParseBackup(ReadBytes(backup)).value().size(), 1u);

    // Into a folder that is not there: refused, and no stray file anywhere.
    Status failed = store.ExportBackup(Path("missing/backup.json"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.failure().kind, Fault::FolderMissing);
    std::filesystem::create_directory(Path("folder.json"));
    EXPECT_EQ(store.ExportBackup(Path("folder.json")).failure().kind, Fault::IsFolder);
    std::set<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(dir_))
        names.insert(item.path().filename().string());
    const std::set<std::string> expected = {"journal.sqlite", "journal.sqlite-wal",
                                            "journal.sqlite-shm", "backup.json", "folder.json"};
    EXPECT_EQ(names, expected);
}

// A valid backup of one entry with a member replaced by `value` (JSON text).
std::string WithField(const std::string& field, const std::string& value) {
    Entry e = MakeEntry(9, 2);
    e.uid = std::string(32, 'b');
    e.createdUnix = 1000;
    e.updatedUnix = 1000;
    std::string text = WriteBackup({e});
    const std::string key = "\"" + field + "\":";
    const std::size_t at = text.find(key);
    EXPECT_NE(at, std::string::npos) << field;
    std::size_t end = at + key.size();
    int depth = 0;
    bool inString = false;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (inString) {
            if (c == '\\')
                ++end;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            ++depth;
        else if ((c == ']' || c == '}') && depth-- == 0)
            break;
        else if (c == ',' && depth == 0)
            break;
    }
    return text.substr(0, at + key.size()) + value + text.substr(end);
}

TEST_F(BackupTest, HostileOrDamagedBackupsAddNothing) {
    Store store = OpenOrDie(Path());
    Entry mine = MakeEntry(9, 3);
    ASSERT_TRUE(store.Save(mine));
    Entry one = MakeEntry(9, 2);
    one.uid = std::string(32, 'c');
    const std::string good = WriteBackup({one});
    const std::string twoUids = WriteBackup({one, one});
    std::string deep = "{\"format\":\"ovlanta-journal\",\"version\":1,\"entries\":[" +
                       std::string(100, '[') + std::string(100, ']') + "]}";
    std::string noZone = good;
    const std::string zone = ",\"zone\":\"Europe/Moscow\"";
    ASSERT_NE(noZone.find(zone), std::string::npos);
    noZone.erase(noZone.find(zone), zone.size());
    struct Row {
        const char* name;
        std::string bytes;
        const char* reason;  // part of the detail
    };
    const std::vector<Row> rows = {
        {"empty file", "", "not valid JSON"},
        {"cut short", good.substr(0, good.size() / 2), "not valid JSON"},
        {"trailing garbage", good + "x", "not valid JSON"},
        {"a JSON array", "[]", "not a journal backup"},
        {"another format", "{\"format\":\"other\",\"version\":1,\"entries\":[]}",
         "not a journal backup"},
        {"newer version", "{\"format\":\"ovlanta-journal\",\"version\":2,\"entries\":[]}",
         "newer version"},
        {"fractional version", "{\"format\":\"ovlanta-journal\",\"version\":1.5,\"entries\":[]}",
         "version"},
        {"unknown top field",
         "{\"format\":\"ovlanta-journal\",\"version\":1,\"entries\":[],\"x\":1}", "unknown field"},
        {"duplicate key", "{\"format\":\"ovlanta-journal\",\"format\":\"x\"}", "duplicate key"},
        {"nested too deep", deep, "too deep"},
        {"uid twice", twoUids, "uid appears twice"},
        {"card 23", WithField("cards", "[{\"place\":1,\"card\":23}]"), "card out of range"},
        {"place 0", WithField("cards", "[{\"place\":0,\"card\":3}]"), "place out of range"},
        {"a card twice", WithField("cards", "[{\"place\":1,\"card\":3},{\"place\":2,\"card\":3}]"),
         "twice"},
        {"card as text", WithField("cards", "[{\"place\":1,\"card\":\"3\"}]"), "wrong type"},
        {"card with extra field", WithField("cards", "[{\"place\":1,\"card\":3,\"x\":0}]"),
         "unknown field"},
        {"cards not a list", WithField("cards", "{}"), "wrong type"},
        {"spread type 99", WithField("spreadType", "99"), "spread type"},
        {"date as float", WithField("created", "1e9"), "not an integer"},
        {"huge number", WithField("created", "99999999999999999999"), "not an integer"},
        {"negative date", WithField("created", "-5"), "date out of range"},
        {"bad uid", WithField("uid", "\"../../etc\""), "uid"},
        {"uid upper case", WithField("uid", "\"" + std::string(32, 'B') + "\""), "uid"},
        {"manual as number", WithField("manual", "1"), "wrong type"},
        {"question null", WithField("question", "null"), "wrong type"},
        {"two-line question", WithField("question", "\"a\\nb\""), "one line"},
        {"NUL escape", WithField("notes", "\"a\\u0000b\""), "NUL"},
        {"lone surrogate", WithField("notes", "\"\\ud800\""), "surrogate"},
        {"raw control char", WithField("notes", std::string("\"a") + '\x01' + "b\""),
         "control character"},
        {"invalid UTF-8", WithField("notes", "\"\xC0\xAF\""), "UTF-8"},
        {"BOM", "\xEF\xBB\xBF" + good, "not valid JSON"},
        {"missing field", noZone, "missing field 'zone'"},
    };
    const std::string path = Path("backup.json");
    for (const Row& row : rows) {
        WriteBytes(path, row.bytes);
        Result<int> added = store.ImportBackup(path);
        ASSERT_FALSE(added) << row.name;
        EXPECT_EQ(added.failure().kind, Fault::BadBackup) << row.name;
        EXPECT_EQ(added.failure().file, path) << row.name;
        EXPECT_NE(added.failure().detail.find(row.reason), std::string::npos)
            << row.name << ": " << added.failure().detail;
        EXPECT_EQ(store.Count({}).value(), 1) << row.name;
    }
    // The good one, for contrast, is taken.
    WriteBytes(path, good);
    EXPECT_EQ(store.ImportBackup(path).value(), 1);
}

TEST_F(BackupTest, ABackupThatIsNotAFileIsRefused) {
    Store store = OpenOrDie(Path());
    EXPECT_EQ(store.ImportBackup(Path("none.json")).failure().kind, Fault::FolderMissing);
    std::filesystem::create_directory(Path("dir.json"));
    EXPECT_EQ(store.ImportBackup(Path("dir.json")).failure().kind, Fault::IsFolder);
    EXPECT_EQ(store.ImportBackup("/dev/zero").failure().kind, Fault::BadBackup);
}

TEST(BackupFormat, ValidBackupsParseWhateverTheLayout) {
    const std::string uid(32, 'd');
    const std::string spaced =
        "\n{ \"version\" : 1 ,\r\n\t\"entries\" : [ { \"manual\" : true, "
        "\"uid\" : \"" +
        uid +
        "\", \"created\": 5, \"utcOffsetMinutes\": -60, \"zone\": \"\", "
        "\"spreadType\": 6, \"spreadCaption\": \"\\u0420\\u0430\", "
        "\"question\": \"\\/\", \"notes\": \"\\ud83c\\udccf\", \"cards\": "
        "[ ], \"reading\": \"\", \"updated\": 0 } ], \"format\": "
        "\"ovlanta-journal\" }  ";
    Result<std::vector<Entry>> parsed = ParseBackup(spaced);
    ASSERT_TRUE(parsed) << parsed.failure().detail;
    ASSERT_EQ(parsed->size(), 1u);
    const Entry& e = parsed->front();
    EXPECT_EQ(e.uid, uid);
    EXPECT_EQ(e.utcOffsetMinutes, -60);
    EXPECT_EQ(e.spreadCaption, "Ра");
    EXPECT_EQ(e.question, "/");
    EXPECT_EQ(e.notes, "\xF0\x9F\x83\x8F");
    EXPECT_TRUE(e.manual);
    // What WriteBackup writes, ParseBackup reads back unchanged.
    EXPECT_EQ(ParseBackup(WriteBackup(*parsed)).value(), *parsed);
}

}  // namespace
}  // namespace ovlanta::journal::test
