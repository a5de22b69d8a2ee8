// Photos kept with their entries: added in order, read back byte for byte,
// refused past every limit, and gone with their entry only when it is.
#include <atomic>
#include <optional>
#include <string>

#include "journal_fixture.h"

namespace ovlanta::journal::test {
namespace {

const std::string kPng = "\x89PNG\r\n\x1A\n";
const std::string kJpeg = "\xFF\xD8\xFF\xE0";

// A file of n bytes that starts like a JPEG, its bytes all different in
// their first megabytes, so that a piece written at the wrong place shows.
std::string JpegBytes(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    bytes.replace(0, kJpeg.size(), kJpeg);
    return bytes.substr(0, n);
}

class PhotoTest : public JournalTest {
  protected:
    void SetUp() override {
        JournalTest::SetUp();
        store_.emplace(OpenOrDie(Path()));
        entry_ = MakeEntry(9, 3);
        ASSERT_TRUE(store_->Save(entry_));
    }
    std::int64_t Count() { return std::stoll(RawQueryText(Path(), "SELECT count(*) FROM photo")); }
    std::optional<Store> store_;
    Entry entry_;
};

TEST_F(PhotoTest, PhotosComeBackInOrderByteForByteAndOneIsRemoved) {
    // Larger than the one-megabyte pieces the file is written in.
    const std::string big = JpegBytes((5 << 20) / 2 + 17);
    const std::string small = kPng + "small";
    Result<Photo> first = store_->AddPhoto(entry_.id, {big, 4000, 3000, kPng + "thumb1"});
    ASSERT_TRUE(first) << first.failure().detail;
    ASSERT_TRUE(store_->AddPhoto(entry_.id, {small, 1, 1, kJpeg + "thumb2"}));
    Entry other = MakeEntry(5, 1);
    ASSERT_TRUE(store_->Save(other));
    ASSERT_TRUE(store_->AddPhoto(other.id, {small, 2, 2, kPng}));

    std::vector<Photo> photos = store_->Photos(entry_.id).value();
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_EQ(photos[0].id, first->id);
    EXPECT_EQ(photos[0].position, 0);
    EXPECT_EQ(photos[1].position, 1);
    EXPECT_EQ(photos[0].width, 4000);
    EXPECT_EQ(photos[0].height, 3000);
    EXPECT_EQ(photos[0].bytes, static_cast<std::int64_t>(big.size()));
    EXPECT_EQ(photos[0].thumbnail, kPng + "thumb1");
    EXPECT_EQ(photos[1].thumbnail, kJpeg + "thumb2");
    EXPECT_TRUE(store_->PhotoBytes(photos[0].id).value() == big);
    EXPECT_EQ(store_->PhotoBytes(photos[1].id).value(), small);
    EXPECT_EQ(store_->PhotoBytes(424242).failure().kind, Fault::NoEntry);

    ASSERT_TRUE(store_->RemovePhoto(photos[0].id));
    photos = store_->Photos(entry_.id).value();
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].thumbnail, kJpeg + "thumb2");
    // A photo added after a removal goes last.
    ASSERT_TRUE(store_->AddPhoto(entry_.id, {small, 3, 3, kPng}));
    EXPECT_EQ(store_->Photos(entry_.id).value().back().width, 3);
    EXPECT_EQ(store_->Photos(other.id).value().size(), 1u);
    // The entry's texts are untouched by its photos: no stale edits.
    EXPECT_EQ(store_->Load(entry_.id)->revision, entry_.revision);
}

TEST_F(PhotoTest, EveryLimitIsRefusedAndNothingIsWritten) {
    const std::string ok = kJpeg + "x";
    const std::string tooBig = JpegBytes(static_cast<std::size_t>(kMaxPhotoBytes) + 1);
    const std::string thumbTooBig = kPng + std::string(kMaxThumbnailBytes, 'x');
    struct Case {
        const char* what;
        NewPhoto photo;
    } cases[] = {
        {"no width", {ok, 0, 10, kPng}},
        {"too wide", {ok, kMaxPhotoSide + 1, 10, kPng}},
        {"too high", {ok, 10, kMaxPhotoSide + 1, kPng}},
        {"empty file", {"", 10, 10, kPng}},
        {"too many bytes", {tooBig, 10, 10, kPng}},
        {"not JPEG or PNG", {"GIF89a....", 10, 10, kPng}},
        {"no thumbnail", {ok, 10, 10, ""}},
        {"thumbnail not a picture", {ok, 10, 10, "thumb"}},
        {"thumbnail too large", {ok, 10, 10, thumbTooBig}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result<Photo> added = store_->AddPhoto(entry_.id, c.photo);
        ASSERT_FALSE(added);
        EXPECT_EQ(added.failure().kind, Fault::Invalid);
    }
    EXPECT_EQ(Count(), 0);
    // The largest of everything is taken.
    ASSERT_TRUE(store_->AddPhoto(
        entry_.id, {JpegBytes(static_cast<std::size_t>(kMaxPhotoBytes)), kMaxPhotoSide,
                    kMaxPhotoSide, kPng + std::string(kMaxThumbnailBytes - kPng.size(), 'x')}));
    for (int i = 1; i < kMaxPhotos; ++i) ASSERT_TRUE(store_->AddPhoto(entry_.id, {ok, 1, 1, kPng}));
    Result<Photo> eleventh = store_->AddPhoto(entry_.id, {ok, 1, 1, kPng});
    ASSERT_FALSE(eleventh);
    EXPECT_EQ(eleventh.failure().kind, Fault::Invalid);
    EXPECT_EQ(Count(), kMaxPhotos);
    EXPECT_EQ(store_->AddPhoto(9999, {ok, 1, 1, kPng}).failure().kind, Fault::NoEntry);
}

TEST_F(PhotoTest, ACancelledAddWritesNothing) {
    std::atomic<bool> cancel{false};
    BackupControl control;
    control.cancel = &cancel;
    control.progress = [&](std::int64_t done, std::int64_t) {
        if (done >= (1 << 20)) cancel = true;
    };
    Result<Photo> added = store_->AddPhoto(entry_.id, {JpegBytes(3 << 20), 5, 5, kPng}, control);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.failure().kind, Fault::Cancelled);
    EXPECT_EQ(Count(), 0);
}

TEST_F(PhotoTest, PhotosStayThroughAnUndoneDeleteAndGoWithTheEntry) {
    ASSERT_TRUE(store_->AddPhoto(entry_.id, {kJpeg + "1", 1, 1, kPng}));
    ASSERT_TRUE(store_->AddPhoto(entry_.id, {kJpeg + "2", 1, 1, kPng}));
    // Saving the entry again keeps its photos.
    entry_.notes = "ещё";
    ASSERT_TRUE(store_->Save(entry_));
    EXPECT_EQ(store_->Photos(entry_.id).value().size(), 2u);

    store_->MarkDeleted({entry_.id});
    ASSERT_TRUE(store_->UndoDelete());
    ASSERT_TRUE(store_->PurgeDeleted());
    EXPECT_EQ(store_->Photos(entry_.id).value().size(), 2u);

    store_->MarkDeleted({entry_.id});
    EXPECT_EQ(Count(), 2);  // still in the file while the delete can be undone
    ASSERT_TRUE(store_->PurgeDeleted());
    EXPECT_EQ(Count(), 0);
}

}  // namespace
}  // namespace ovlanta::journal::test
