// Photos in the backup: they go with their entries to another journal byte
// for byte, are not added twice, and a damaged photo refuses the whole file.
#include <string>

#include "journal/backup_format.h"
#include "journal_fixture.h"

namespace ovlanta::journal::test {
namespace {

using PhotoBackupTest = JournalTest;

// These heads start the test photos and thumbnails. A photo that begins otherwise is refused as
// not a JPEG or PNG, as the GIF row below shows.
const std::string kPng = "\x89PNG\r\n\x1A\n";
const std::string kJpeg = "\xFF\xD8\xFF\xE0";

// Builds n bytes with no short repeat: byte i is i*13 + i/509 kept to 8 bits, so byte 1 is 13 and
// byte 509 is 6618 & 0xFF, which is 218. The head then overwrites the first bytes, keeping the
// length n, so n must be at least head.size() or substr throws.
std::string Pattern(std::size_t n, const std::string& head) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 13 + i / 509) & 0xFF);
    return head + bytes.substr(head.size());
}

// A backup of one entry with the photos, as the store writes one.
std::string PhotoBackup(const Entry& e, const std::vector<NewPhoto>& photos) {
    // Builds the file from the format's own pieces. The flag is true only for the first photo, and
    // the close is told whether any photo was written.
    std::string out = BackupHead();
    AppendBackupEntryOpen(out, e);
    for (std::size_t i = 0; i < photos.size(); ++i) AppendBackupPhoto(out, i == 0, photos[i]);
    AppendBackupEntryClose(out, !photos.empty());
    return out + BackupTail();
}

// Replaces only the first match. A missing match is recorded as a test failure and the text comes
// back unchanged, so that row would import a good file.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Two photos, one spread over several pieces and one small, go from one journal to another through
// an exported file. A second import of the same file must add nothing.
TEST_F(PhotoBackupTest, PhotosGoToAnotherJournalByteForByteAndOnce) {
    const std::string big = Pattern(kPhotoPiece * 2 + 5, kJpeg);  // three pieces
    const std::string small = Pattern(12, kPng);  // four groups of base64, none padded
    std::vector<std::string> bigs;
    {
        Store mine = OpenOrDie(Path("mine.sqlite"));
        Entry withPhotos = MakeEntry(9, 3);
        Entry without = MakeEntry(5, 1);
        ASSERT_TRUE(mine.Save(withPhotos));
        ASSERT_TRUE(mine.Save(without));
        // The thumbnails differ from each photo's own head, so a photo swapped with its thumbnail
        // would show.
        ASSERT_TRUE(mine.AddPhoto(withPhotos.id, {big, 4000, 3000, kPng + "a"}));
        ASSERT_TRUE(mine.AddPhoto(withPhotos.id, {small, 7, 5, kJpeg}));
        ASSERT_TRUE(mine.ExportBackup(Path("backup.json")));
    }
    const std::string text = ReadBytes(Path("backup.json"));
    EXPECT_NE(text.find("\"version\":2"), std::string::npos);

    Store other = OpenOrDie(Path("other.sqlite"));
    // Both entries count as added, including the one without photos.
    ASSERT_EQ(other.ImportBackup(Path("backup.json")).value(), 2);
    const std::vector<Summary> list = other.Query({}).value();
    ASSERT_EQ(list.size(), 2u);
    std::vector<Photo> photos;
    for (const Summary& s : list) {
        const std::vector<Photo> kept = other.Photos(s.id).value();
        photos.insert(photos.end(), kept.begin(), kept.end());
    }
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_EQ(photos[0].width, 4000);
    EXPECT_EQ(photos[0].height, 3000);
    EXPECT_EQ(photos[0].thumbnail, kPng + "a");
    // Using == inside EXPECT_TRUE keeps a mismatch from printing both large strings.
    EXPECT_TRUE(other.PhotoBytes(photos[0].id).value() == big);
    EXPECT_EQ(photos[1].width, 7);
    EXPECT_EQ(photos[1].thumbnail, kJpeg);
    EXPECT_EQ(other.PhotoBytes(photos[1].id).value(), small);
    // The same backup again adds neither entries nor their photos.
    EXPECT_EQ(other.ImportBackup(Path("backup.json")).value(), 0);
    // Counting rows straight from the database file shows that no second copy was stored, even one
    // the store's own reads might not return.
    EXPECT_EQ(RawQueryText(Path("other.sqlite"), "SELECT count(*) FROM photo"), "2");
    // The file read without a journal gives the same entries.
    EXPECT_EQ(ParseBackup(text).value().size(), 2u);
}

// The practice's fields come before the photos in an entry and the notes
// on the cards after the entries; all of it reaches the other journal.
TEST_F(PhotoBackupTest, PhotosTravelWithThePracticeOfTheirEntryAndTheCardNotes) {
    // A 40-byte photo with a JPEG head, stored with a PNG thumbnail.
    const std::string file = Pattern(40, kJpeg);
    {
        Store mine = OpenOrDie(Path("mine.sqlite"));
        Entry e = MakeEntry(9, 1, 16);
        e.querent = "Марина";
        e.tags = {"работа"};
        e.outcome = Outcome::Partly;
        e.outcomeNote = "отчасти";
        e.day = "2024-03-08";
        e.eveningNote = "тихий день";
        // Saved as a day card, so the other journal finds it by its day through DayCard.
        ASSERT_TRUE(mine.SaveDayCard(e));
        ASSERT_TRUE(mine.AddPhoto(e.id, {file, 30, 20, kPng}));
        ASSERT_TRUE(mine.SetCardNote(16, 0, "моя Башня"));
        ASSERT_TRUE(mine.ExportBackup(Path("backup.json")));
    }
    const std::string text = ReadBytes(Path("backup.json"));
    EXPECT_LT(text.find("\"eveningNote\""), text.find("\"photos\""));

    Store other = OpenOrDie(Path("other.sqlite"));
    Result<std::int64_t> added = other.ImportBackup(Path("backup.json"));
    ASSERT_TRUE(added) << added.failure().detail;
    // Exactly one entry is added; the imported card note does not raise the count.
    ASSERT_EQ(*added, 1);
    const Entry back = other.DayCard("2024-03-08").value();
    EXPECT_EQ(back.querent, "Марина");
    EXPECT_EQ(back.tags, std::vector<std::string>{"работа"});
    EXPECT_EQ(back.outcome, Outcome::Partly);
    EXPECT_EQ(back.outcomeNote, "отчасти");
    EXPECT_EQ(back.eveningNote, "тихий день");
    const std::vector<Photo> photos = other.Photos(back.id).value();
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(other.PhotoBytes(photos[0].id).value(), file);
    EXPECT_EQ(other.LoadCardNote(16)->text, "моя Башня");
    // Read without a journal, the notes come out too.
    std::vector<CardNote> notes;
    // The second argument collects the card notes that the parse finds after the entries.
    ASSERT_TRUE(ParseBackup(text, &notes));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].card, 16);
}

// Each row damages one part of a valid one-photo backup. Every import must fail with BadBackup and
// a detail containing the row's reason, and it must leave no entry and no photo row. The undamaged
// file then imports.
TEST_F(PhotoBackupTest, ADamagedPhotoRefusesTheWholeFile) {
    Store store = OpenOrDie(Path());
    Entry e = MakeEntry(9, 2);
    e.uid = std::string(32, 'd');
    // The photo is six bytes, so the good file carries "bytes":6, which several rows rewrite.
    const std::string file = Pattern(6, kJpeg);
    const NewPhoto photo{file, 30, 20, kPng};
    const std::string good = PhotoBackup(e, {photo});
    const std::string data = good.substr(good.find("\"data\":["));
    // Holds one photo more than kMaxPhotos, all copies of the same photo.
    const std::string eleven =
        PhotoBackup(e, std::vector<NewPhoto>(static_cast<std::size_t>(kMaxPhotos) + 1, photo));
    struct Row {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // A declared size below the real 6 bytes reads as data longer than its size, and one above it
    // as shorter. The width rows go past the range at both ends, with 12001 and 0.
    const std::vector<Row> rows = {
        {"data longer than its size", Replaced(good, "\"bytes\":6", "\"bytes\":5"), "longer"},
        {"data shorter than its size", Replaced(good, "\"bytes\":6", "\"bytes\":7"), "shorter"},
        {"data not base64", Replaced(good, "\"data\":[\"", "\"data\":[\"*"), "not base64"},
        {"data a number", Replaced(good, "\"data\":[", "\"data\":[5,"), "not base64"},
        {"not JPEG or PNG", PhotoBackup(e, {{"GIF89a", 30, 20, kPng}}), "not a JPEG or PNG"},
        {"no size", Replaced(good, "\"bytes\":6,", ""), "missing field 'bytes'"},
        {"too wide", Replaced(good, "\"width\":30", "\"width\":12001"), "size out of range"},
        {"no width", Replaced(good, "\"width\":30", "\"width\":0"), "size out of range"},
        {"too many bytes", Replaced(good, "\"bytes\":6", "\"bytes\":20971521"), "too large"},
        {"thumbnail not base64", Replaced(good, "\"thumbnail\":\"", "\"thumbnail\":\"!"),
         "thumbnail"},
        {"thumbnail not a picture", PhotoBackup(e, {{photo.bytes, 30, 20, "text"}}),
         "small picture"},
        {"eleven photos", eleven, "more than 10 photos"},
        {"a field after the photos", Replaced(good, "]}]}", "]}],\"x\":1}"), "last field"},
        {"unknown photo field", Replaced(good, "{\"width\"", "{\"x\":1,\"width\""),
         "unknown field 'x'"},
        {"photos not a list", Replaced(good, "\"photos\":[", "\"photos\":5,\"y\":["), "wrong type"},
        {"a photo not an object", Replaced(good, "\"photos\":[", "\"photos\":[1,"),
         "not an object"},
    };
    const std::string path = Path("backup.json");
    for (const Row& row : rows) {
        WriteBytes(path, row.bytes);
        Result<std::int64_t> added = store.ImportBackup(path);
        ASSERT_FALSE(added) << row.name;
        EXPECT_EQ(added.failure().kind, Fault::BadBackup) << row.name;
        EXPECT_NE(added.failure().detail.find(row.reason), std::string::npos)
            << row.name << ": " << added.failure().detail;
        // Nothing of a refused file stays: there is no entry, and the photo table, read straight
        // from the file, is empty.
        EXPECT_EQ(store.Count({}).value(), 0) << row.name;
        EXPECT_EQ(RawQueryText(Path(), "SELECT count(*) FROM photo"), "0") << row.name;
    }
    // The undamaged file still imports after all the refusals, so none of them kept this entry
    // from being added.
    WriteBytes(path, good);
    EXPECT_EQ(store.ImportBackup(path).value(), 1);
    EXPECT_EQ(RawQueryText(Path(), "SELECT count(*) FROM photo"), "1");
}

}  // namespace
}  // namespace ovlanta::journal::test
