// The backup of the whole journal: a round trip loses nothing, a second
// import adds nothing, and a damaged or hostile file adds nothing either.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "journal/entry_rules.h"
#include "journal_fixture.h"

namespace ovlanta::journal::test {
namespace {

using BackupTest = JournalTest;

// Every entry of a store in full, loaded one by one through the summaries of an unfiltered query.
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
        // Ids are zeroed because each journal numbers its entries on its own; the uid is what
        // identifies an entry across journals.
        e.id = 0;
        map[e.uid] = e;
    }
    return map;
}

TEST_F(BackupTest, RoundTripToAnotherJournalLosesNothing) {
    Store mine = OpenOrDie(Path("mine.sqlite"));
    for (int i = 0; i < 6; ++i) {
        // Varied spread types, cards and positions, so the round trip carries different card
        // lists.
        Entry e = MakeEntry(5 + i % 5, i * 4 % 23, i + 3);
        e.createdUnix = 1'600'000'000 + i;
        // The first entry keeps an empty question; the others hold quotes, a backslash and a
        // slash, which the writer must escape or may escape.
        e.question = i == 0 ? "" : "Вопрос №" + std::to_string(i) + " \"в кавычках\" \\ /";
        // Control characters, tab and line breaks, and a four-byte UTF-8 character must all
        // survive the trip.
        e.notes = std::string("управляющие \x01\x1f и \t\r\n, эмодзи \xF0\x9F\x83\x8F");
        e.manual = i % 2 == 1;
        e.zone = i == 1 ? "" : "Europe/Samara";
        // Offsets from -720 in steps of 300 minutes, crossing zero: -720, -420, -120, 180, 480,
        // 780.
        e.utcOffsetMinutes = -720 + i * 300;
        ASSERT_TRUE(mine.Save(e));
    }
    const std::string backup = Path("backup.json");
    ASSERT_TRUE(mine.ExportBackup(backup));

    Store theirs = OpenOrDie(Path("theirs.sqlite"));
    Result<std::int64_t> added = theirs.ImportBackup(backup);
    ASSERT_TRUE(added) << added.failure().detail;
    EXPECT_EQ(*added, 6);
    EXPECT_EQ(ByUid(AllEntries(theirs)), ByUid(AllEntries(mine)));
    // The imported entries are searchable like any other.
    EXPECT_EQ(theirs.Count({"кавычках"}).value(), 5);

    // The same backup again, or back into the journal it came from: nothing new.
    EXPECT_EQ(theirs.ImportBackup(backup).value(), 0);
    // Importing into the journal the backup came from adds nothing either, since every uid is
    // already there.
    EXPECT_EQ(mine.ImportBackup(backup).value(), 0);
    EXPECT_EQ(theirs.Count({}).value(), 6);
    EXPECT_EQ(mine.Count({}).value(), 6);

    // Only entries a journal lacks are added.
    Entry extra = MakeEntry(9, 1);
    // One more entry in mine; the fresh backup then holds seven, of which theirs lacks only this
    // one.
    ASSERT_TRUE(mine.Save(extra));
    ASSERT_TRUE(mine.ExportBackup(backup));
    EXPECT_EQ(theirs.ImportBackup(backup).value(), 1);
    EXPECT_EQ(theirs.Count({}).value(), 7);
}

TEST_F(BackupTest, AnEmptyJournalBacksUpAndRestoresEmpty) {
    Store store = OpenOrDie(Path());
    ASSERT_TRUE(store.ExportBackup(Path("empty.json")));
    // The same empty backup imported back adds zero.
    EXPECT_EQ(store.ImportBackup(Path("empty.json")).value(), 0);
    Result<std::vector<Entry>> parsed = ParseBackup(ReadBytes(Path("empty.json")));
    ASSERT_TRUE(parsed);
    // An empty journal still writes a well-formed backup, which parses to an empty list.
    EXPECT_TRUE(parsed->empty());
}

TEST_F(BackupTest, ExportReplacesAnOldBackupOnlyWhenWhole) {
    Store store = OpenOrDie(Path());
    Entry e = MakeEntry(9, 3);
    ASSERT_TRUE(store.Save(e));
    const std::string backup = Path("backup.json");
    // Unparseable text under the target name, to see the export replace it.
    WriteBytes(backup, "old backup");
    ASSERT_TRUE(store.ExportBackup(backup));
    EXPECT_EQ(ParseBackup(ReadBytes(backup)).value().size(), 1u);

    // Into a folder that is not there: refused, and no stray file anywhere.
    Status failed = store.ExportBackup(Path("missing/backup.json"));
    ASSERT_FALSE(failed);
    // Failures are told apart by kind: FolderMissing for a missing parent folder, IsFolder when
    // the target is a folder.
    EXPECT_EQ(failed.failure().kind, Fault::FolderMissing);
    std::filesystem::create_directory(Path("folder.json"));
    EXPECT_EQ(store.ExportBackup(Path("folder.json")).failure().kind, Fault::IsFolder);
    std::set<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(dir_))
        names.insert(item.path().filename().string());
    // Only the journal's own files, the one backup and the folder: a refused export leaves no
    // temporary or partial file behind.
    const std::set<std::string> expected = {"journal.sqlite", "journal.sqlite-wal",
                                            "journal.sqlite-shm", "backup.json", "folder.json"};
    EXPECT_EQ(names, expected);
}

// An object of n members, all but the first unknown to the format.
std::string ManyKeys(int n) {
    // For n = 2 this gives {"format":"ovlanta-journal","k0":0,"k1":0}; version and entries are
    // absent.
    std::string text = "{\"format\":\"ovlanta-journal\"";
    for (int i = 0; i < n; ++i) text += ",\"k" + std::to_string(i) + "\":0";
    return text + "}";
}

// A backup of one entry whose list of entries comes before the format.
std::string EntriesFirst(const Entry& entry, const std::string& format) {
    const std::string whole = WriteBackup({entry});
    // The text between the first '[' and the last ']' of a written backup is kept as the list's
    // content and rewrapped with entries first, version 1, and the given format last.
    const std::size_t from = whole.find('[') + 1;
    const std::size_t to = whole.rfind(']');
    return "{\"entries\":[" + whole.substr(from, to - from) + "],\"version\":1,\"format\":\"" +
           format + "\"}";
}

// A valid backup of one entry with a member replaced by `value` (JSON text).
std::string WithField(const std::string& field, const std::string& value) {
    // A fixed uid and fixed dates make the written text the same on every call.
    Entry e = MakeEntry(9, 2);
    e.uid = std::string(32, 'b');
    e.createdUnix = 1000;
    e.updatedUnix = 1000;
    std::string text = WriteBackup({e});
    const std::string key = "\"" + field + "\":";
    // Finds the first occurrence of the member's key in the written text.
    const std::size_t at = text.find(key);
    EXPECT_NE(at, std::string::npos) << field;
    std::size_t end = at + key.size();
    // Scans to the end of the old value: strings are skipped, escapes included, and brackets
    // counted, so the value ends at a comma or a closing bracket met at depth 0.
    int depth = 0;
    bool inString = false;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (inString) {
            // A backslash skips the character after it, so an escaped quote does not end the
            // string.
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
    // The old value, from at + key.size() up to end, is replaced by value; everything around it is
    // kept.
    return text.substr(0, at + key.size()) + value + text.substr(end);
}

TEST_F(BackupTest, HostileOrDamagedBackupsAddNothing) {
    Store store = OpenOrDie(Path());
    Entry mine = MakeEntry(9, 3);
    // The one entry already in the store; every refused import must leave the count at one.
    ASSERT_TRUE(store.Save(mine));
    Entry one = MakeEntry(9, 2);
    one.uid = std::string(32, 'c');
    const std::string good = WriteBackup({one});
    // The same entry twice, so its uid repeats within one file.
    const std::string twoUids = WriteBackup({one, one});
    // Entries holding a single list nested 100 deep: the parser must reject the first entry as not
    // an object instead of descending into it.
    std::string deep = "{\"format\":\"ovlanta-journal\",\"version\":1,\"entries\":[" +
                       std::string(100, '[') + std::string(100, ']') + "]}";
    std::string noZone = good;
    const std::string zone = ",\"zone\":\"Europe/Moscow\"";
    ASSERT_NE(noZone.find(zone), std::string::npos);
    // The good backup minus its zone member, for the missing-field row.
    noZone.erase(noZone.find(zone), zone.size());
    struct Row {
        const char* name;
        std::string bytes;
        const char* reason;  // part of the detail
    };
    // Each row must be refused with BadBackup naming the file, and its reason must appear in the
    // detail.
    const std::vector<Row> rows = {
        {"empty file", "", "not valid JSON"},
        {"cut short", good.substr(0, good.size() / 2), "not valid JSON"},
        {"trailing garbage", good + "x", "not valid JSON"},
        {"a JSON array", "[]", "not a journal backup"},
        {"another format", "{\"format\":\"other\",\"version\":1,\"entries\":[]}",
         "not a journal backup"},
        {"newer version", "{\"format\":\"ovlanta-journal\",\"version\":3,\"entries\":[]}",
         "newer version"},
        {"fractional version", "{\"format\":\"ovlanta-journal\",\"version\":1.5,\"entries\":[]}",
         "version"},
        {"unknown top field",
         "{\"format\":\"ovlanta-journal\",\"version\":1,\"entries\":[],\"x\":1}", "unknown field"},
        {"duplicate key", "{\"format\":\"ovlanta-journal\",\"format\":\"x\"}", "duplicate key"},
        // A container only where the format has one: no depth beyond a card's.
        {"lists nested 100 deep", deep, "entry 1: not an object"},
        {"an object in a card", WithField("cards", "[{\"place\":{\"a\":[]},\"card\":3}]"),
         "wrong type"},
        {"duplicate key in an entry", WithField("zone", "\"a\",\"zone\":\"b\""),
         "entry 1: duplicate key 'zone'"},
        {"200,000 keys", ManyKeys(200'000), "unknown field"},
        {"entry before the format", EntriesFirst(one, "other"), "not a journal backup"},
        {"no version", "{\"format\":\"ovlanta-journal\",\"entries\":[]}", "no valid version"},
        {"one value too long", WithField("notes", "\"" + std::string(30 << 20, 'x') + "\""),
         "longer than"},
        {"notes over their limit",
         WithField("notes", "\"" + std::string((1 << 20) + 1, 'x') + "\""), "notes is too long"},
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
        // nlohmann-json alone would take a NUL byte for the end of the file.
        {"NUL after the end", good + std::string(1, '\0') + "x", "a NUL byte"},
        {"NUL between tokens", std::string(1, '\0') + good, "a NUL byte"},
        {"missing field", noZone, "missing field 'zone'"},
    };
    const std::string path = Path("backup.json");
    for (const Row& row : rows) {
        // The same path is rewritten for each row, so every row is judged on its own bytes.
        WriteBytes(path, row.bytes);
        Result<std::int64_t> added = store.ImportBackup(path);
        ASSERT_FALSE(added) << row.name;
        EXPECT_EQ(added.failure().kind, Fault::BadBackup) << row.name;
        EXPECT_EQ(added.failure().file, path) << row.name;
        EXPECT_NE(added.failure().detail.find(row.reason), std::string::npos)
            << row.name << ": " << added.failure().detail;
        // Still only the entry saved at the start: no row adds anything, not even part of a file.
        EXPECT_EQ(store.Count({}).value(), 1) << row.name;
    }
    // The good one, for contrast, is taken.
    WriteBytes(path, good);
    // The good backup's uid differs from the saved entry's, so exactly one entry is added.
    EXPECT_EQ(store.ImportBackup(path).value(), 1);
}

TEST_F(BackupTest, ABackupThatIsNotAFileIsRefused) {
    Store store = OpenOrDie(Path());
    // A missing file is reported as FolderMissing, the same kind as a missing folder on export.
    EXPECT_EQ(store.ImportBackup(Path("none.json")).failure().kind, Fault::FolderMissing);
    std::filesystem::create_directory(Path("dir.json"));
    EXPECT_EQ(store.ImportBackup(Path("dir.json")).failure().kind, Fault::IsFolder);
    // /dev/zero exists but is not a regular file, so it is refused as a bad backup.
    EXPECT_EQ(store.ImportBackup("/dev/zero").failure().kind, Fault::BadBackup);
    // A FIFO with no writer: refused at once, never waited on.
    const std::string fifo = Path("fifo.json");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO that has no writer could block, so the elapsed time is held under two
    // seconds.
    const auto start = std::chrono::steady_clock::now();
    Result<std::int64_t> added = store.ImportBackup(fifo);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    ASSERT_FALSE(added);
    EXPECT_EQ(added.failure().kind, Fault::BadBackup);
    EXPECT_EQ(added.failure().detail, "not a regular file");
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
    // The surrogate pair must come out as one four-byte UTF-8 character.
    EXPECT_EQ(e.notes, "\xF0\x9F\x83\x8F");
    EXPECT_TRUE(e.manual);
    // What WriteBackup writes, ParseBackup reads back unchanged.
    EXPECT_EQ(ParseBackup(WriteBackup(*parsed)).value(), *parsed);
    // The entries may come before the format and the version.
    Result<std::vector<Entry>> first = ParseBackup(EntriesFirst(e, "ovlanta-journal"));
    ASSERT_TRUE(first) << first.failure().detail;
    // With the entries first, the text parses to the same entry.
    EXPECT_EQ(first.value(), *parsed);
}

// Russian text is written as the UTF-8 it is, readable in any editor; only
// control characters are escaped. A backup whose Cyrillic is \u-escaped,
// as other writers of JSON do, reads to the same entry.
TEST_F(BackupTest, CyrillicIsWrittenAsUtf8AndEscapedCyrillicStillReads) {
    Store store = OpenOrDie(Path());
    Entry e = MakeEntry(9, 2);
    e.question = "Что меня ждёт?";
    e.notes = "строка\x01";
    ASSERT_TRUE(store.Save(e));
    ASSERT_TRUE(store.ExportBackup(Path("backup.json")));
    const std::string text = ReadBytes(Path("backup.json"));
    // The question appears as raw UTF-8 in the file.
    EXPECT_NE(text.find("\"question\":\"Что меня ждёт?\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"notes\":\"строка\\u0001\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\\u04"), std::string::npos);

    std::string escaped = text;
    const std::string plain = "Что меня ждёт?";
    escaped.replace(escaped.find(plain), plain.size(),
                    "\\u0427\\u0442\\u043e \\u043c\\u0435\\u043d\\u044f "
                    "\\u0436\\u0434\\u0451\\u0442?");
    Store other = OpenOrDie(Path("other.sqlite"));
    WriteBytes(Path("escaped.json"), escaped);
    Result<std::int64_t> added = other.ImportBackup(Path("escaped.json"));
    ASSERT_TRUE(added) << added.failure().detail;
    EXPECT_EQ(*added, 1);
    // The only entry of the fresh journal.
    Entry back = AllEntries(other).at(0);
    EXPECT_EQ(back.question, e.question);
    EXPECT_EQ(back.notes, e.notes);
}

// Small entries with distinct uids, n of them, numbered from first.
void SaveMany(Store& store, int n, int first = 0) {
    std::vector<Entry> batch;
    // A scratch file next to the journal, removed once it has been imported.
    const std::string file = store.Path() + ".batch.json";
    for (int i = 0; i < n; ++i) {
        Entry e = MakeEntry(5 + i % 5, 1 + i % 3, 1 + i % 22);
        char uid[33];
        // A 32-digit lower-case hex uid from first + i; 255 gives thirty zeros and "ff"; the
        // buffer holds the 32 digits plus the terminator.
        std::snprintf(uid, sizeof uid, "%032x", first + i);
        e.uid = uid;
        e.createdUnix = 1'600'000'000 + first + i;
        e.updatedUnix = e.createdUnix;
        batch.push_back(std::move(e));
    }
    // The entries reach the store through one backup import instead of one Save call each.
    WriteBytes(file, WriteBackup(batch));
    Result<std::int64_t> added = store.ImportBackup(file);
    ASSERT_TRUE(added) << added.failure().detail;
    ASSERT_EQ(*added, n);
    std::filesystem::remove(file);
}

TEST_F(BackupTest, AHundredThousandEntriesRoundTripWithProgress) {
    constexpr int kMany = 100'000;
    Store mine = OpenOrDie(Path("mine.sqlite"));
    SaveMany(mine, kMany);
    std::int64_t lastDone = -1, lastTotal = -1;
    bool ordered = true;
    BackupControl control;
    control.progress = [&](std::int64_t done, std::int64_t total) {
        // done must never fall back nor pass total; the last call must report the full count.
        ordered = ordered && done >= lastDone && done <= total;
        lastDone = done;
        lastTotal = total;
    };
    ASSERT_TRUE(mine.ExportBackup(Path("backup.json"), control));
    EXPECT_TRUE(ordered);
    EXPECT_EQ(lastDone, kMany);
    EXPECT_EQ(lastTotal, kMany);

    Store theirs = OpenOrDie(Path("theirs.sqlite"));
    // Reset so the import's reports are checked on their own; ordered carries over and must still
    // be true at the end.
    lastDone = lastTotal = -1;
    Result<std::int64_t> added = theirs.ImportBackup(Path("backup.json"), control);
    ASSERT_TRUE(added) << added.failure().detail;
    EXPECT_EQ(*added, kMany);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(lastDone, kMany);
    EXPECT_EQ(lastTotal, kMany);
    EXPECT_EQ(theirs.Count({}).value(), kMany);
    // Compares the entries at the first, the middle and the last id of both journals.
    for (const std::int64_t id : {std::int64_t{1}, std::int64_t{kMany / 2}, std::int64_t{kMany}}) {
        Entry a = mine.Load(id).value();
        Entry b = theirs.Load(id).value();
        EXPECT_EQ(a, b);
    }
}

// The longest value a journal can hold, a reading of control characters
// that each take six bytes escaped, is written and read back.
TEST_F(BackupTest, TheLargestEntryRoundTrips) {
    Store mine = OpenOrDie(Path("mine.sqlite"));
    Entry e = MakeEntry(9, 22);
    // Each \x01 is written as a six-byte escape, so the reading grows sixfold in the file.
    e.reading = std::string(kMaxReadingBytes, '\x01');
    // Each quote is written as \" and so doubles in the file.
    e.notes = std::string(kMaxNotesBytes, '"');
    ASSERT_TRUE(mine.Save(e));
    ASSERT_TRUE(mine.ExportBackup(Path("backup.json")));
    Store theirs = OpenOrDie(Path("theirs.sqlite"));
    Result<std::int64_t> added = theirs.ImportBackup(Path("backup.json"));
    ASSERT_TRUE(added) << added.failure().detail;
    Entry back = AllEntries(theirs).at(0);
    EXPECT_EQ(back.reading, e.reading);
    EXPECT_EQ(back.notes, e.notes);
}

TEST_F(BackupTest, CancelledImportLeavesTheJournalAsItWas) {
    Store source = OpenOrDie(Path("source.sqlite"));
    SaveMany(source, 2000);
    ASSERT_TRUE(source.ExportBackup(Path("backup.json")));
    Store store = OpenOrDie(Path());
    // Ten entries of its own, numbered from 1,000,000, so their uids differ from the 2000 in the
    // backup.
    SaveMany(store, 10, 1'000'000);
    std::atomic<bool> cancel{false};
    BackupControl control;
    control.cancel = &cancel;
    std::int64_t seen = 0;
    control.progress = [&](std::int64_t done, std::int64_t total) {
        seen = done;
        // Asks to stop at 1000 of 2000; the import must report no progress past that and add none
        // of the entries.
        if (total > 0 && done == total / 2) cancel = true;
    };
    Result<std::int64_t> added = store.ImportBackup(Path("backup.json"), control);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.failure().kind, Fault::Cancelled);
    EXPECT_EQ(seen, 1000);
    // Only the ten entries it had before.
    EXPECT_EQ(store.Count({}).value(), 10);
    // Set before the start, the import stops before it writes anything.
    added = store.ImportBackup(Path("backup.json"), control);
    // cancel is still true from the first run, so this import is cancelled before it starts.
    EXPECT_EQ(added.failure().kind, Fault::Cancelled);
    // Let run, the same file imports whole.
    cancel = false;
    // Without progress nothing sets cancel again, so the import runs to the end.
    control.progress = nullptr;
    EXPECT_EQ(store.ImportBackup(Path("backup.json"), control).value(), 2000);
    EXPECT_EQ(store.Count({}).value(), 2010);
}

TEST_F(BackupTest, CancelledExportLeavesNoFileAndTheOldBackupWhole) {
    Store store = OpenOrDie(Path());
    SaveMany(store, 2000);
    std::atomic<bool> cancel{false};
    BackupControl control;
    control.cancel = &cancel;
    control.progress = [&](std::int64_t done, std::int64_t) {
        // Asks to stop once 1000 of the 2000 entries are written.
        if (done == 1000) cancel = true;
    };
    const auto names = [&] {
        std::set<std::string> found;
        for (const auto& item : std::filesystem::directory_iterator(dir_))
            found.insert(item.path().filename().string());
        return found;
    };
    const std::set<std::string> before = names();
    Status written = store.ExportBackup(Path("new.json"), control);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.failure().kind, Fault::Cancelled);
    // No new file: neither new.json nor any temporary one.
    EXPECT_EQ(names(), before);

    WriteBytes(Path("old.json"), "the old backup");
    // The progress callback is still installed, so this export too is cancelled at 1000.
    cancel = false;
    written = store.ExportBackup(Path("old.json"), control);
    EXPECT_EQ(written.failure().kind, Fault::Cancelled);
    // The old backup under the same name is left untouched.
    EXPECT_EQ(ReadBytes(Path("old.json")), "the old backup");
    std::set<std::string> after = before;
    after.insert("old.json");
    EXPECT_EQ(names(), after);
}

}  // namespace
}  // namespace ovlanta::journal::test
