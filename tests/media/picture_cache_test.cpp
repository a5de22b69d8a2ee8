// Loading the same picture file again: an unchanged file gives the same
// picture without decoding it again; any change in between is noticed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "media/file_bytes.h"
#include "tests/harness/open_watch.h"
#include "tools/jpeg_encode.h"
#include "tools/jpeg_scan_bomb.h"
#include "ui/kit/picture_loader.h"

namespace ovlanta {
namespace {

std::vector<std::uint8_t> Solid(QRgb colour, unsigned width = 75, unsigned height = 136) {
    std::vector<std::uint8_t> px;
    for (unsigned i = 0; i < width * height; ++i)
        px.insert(px.end(), {static_cast<std::uint8_t>(qRed(colour)),
                             static_cast<std::uint8_t>(qGreen(colour)),
                             static_cast<std::uint8_t>(qBlue(colour))});
    return EncodeJpeg(px, width, height, JpegColor::Rgb);
}

std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

bool Near(QRgb seen, QRgb wanted) {
    return std::abs(qRed(seen) - qRed(wanted)) < 16 &&
           std::abs(qGreen(seen) - qGreen(wanted)) < 16 &&
           std::abs(qBlue(seen) - qBlue(wanted)) < 16;
}

class PictureReload : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("back.jpg"));
        ASSERT_TRUE(WriteFile(Native(path_), Solid(kRed)));
    }

    static constexpr QRgb kRed = 0xffff0000;
    static constexpr QRgb kBlue = 0xff0000ff;
    QTemporaryDir dir_;
    QString path_;
};

TEST_F(PictureReload, UnchangedFileGivesTheSamePicture) {
    QString error;
    const QImage first = LoadPictureFile(path_, error);
    ASSERT_FALSE(first.isNull()) << error.toStdString();
    for (int again = 0; again < 3; ++again) {
        error = QStringLiteral("stale");
        const QImage next = LoadPictureFile(path_, error);
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(next, first);
        // The very same decoded image, not a new decoding of it.
        EXPECT_EQ(next.cacheKey(), first.cacheKey());
    }
    // Another file with the same bytes shows the same picture too.
    const QString twin = dir_.filePath(QStringLiteral("twin.JPG"));
    ASSERT_TRUE(QFile::copy(path_, twin));
    EXPECT_EQ(LoadPictureFile(twin, error), first);
}

// A picture no one shows any more is not kept: the next look decodes it
// again (a new image, the same pixels), and nothing stays behind.
TEST_F(PictureReload, PictureNoLongerShownIsNotKept) {
    const QString other = dir_.filePath(QStringLiteral("face.jpg"));
    ASSERT_TRUE(WriteFile(Native(other), Solid(kBlue)));
    QString error;
    qint64 firstKey = 0;
    {
        const QImage shown = LoadPictureFile(path_, error);
        ASSERT_FALSE(shown.isNull()) << error.toStdString();
        firstKey = shown.cacheKey();
        const QImage alsoShown = LoadPictureFile(other, error);
        EXPECT_EQ(PictureBytesHeldOffView(), 0u) << "both are on view";
        EXPECT_EQ(LoadPictureFile(path_, error).cacheKey(), firstKey) << "shown: taken as it is";
    }
    // Neither is shown now; the next look lets both go.
    const QImage again = LoadPictureFile(other, error);
    EXPECT_EQ(PictureBytesHeldOffView(), 0u);
    const QImage first = LoadPictureFile(path_, error);
    ASSERT_FALSE(first.isNull()) << error.toStdString();
    EXPECT_NE(first.cacheKey(), firstKey);
    EXPECT_TRUE(Near(first.pixel(30, 60), kRed));
}

struct Change {
    const char* name;
    std::function<void(const QString& path, const QString& dir)> apply;
    QRgb colour;         // expected centre colour, or 0 for a failure
    const char* reason;  // expected part of the message on failure
    QSize size = QSize(75, 136);
};

TEST_F(PictureReload, ChangeBetweenTwoLoadsIsNoticed) {
    const Change changes[] = {
        {"rewritten in place, same time stamps",
         [](const QString& path, const QString&) {
             struct stat before {};
             ASSERT_EQ(::stat(Native(path).c_str(), &before), 0);
             ASSERT_TRUE(WriteFile(Native(path), Solid(kBlue)));
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, Native(path).c_str(), times, 0), 0);
         },
         kBlue, nullptr},
        {"replaced by another file",
         [](const QString& path, const QString& dir) {
             const QString other = dir + QStringLiteral("/other.jpg");
             ASSERT_TRUE(WriteFile(Native(other), Solid(kBlue, 150, 272)));
             ASSERT_EQ(std::rename(Native(other).c_str(), Native(path).c_str()), 0);
         },
         kBlue, nullptr, QSize(150, 272)},
        {"removed", [](const QString& path, const QString&) { ASSERT_TRUE(QFile::remove(path)); },
         0, std::strerror(ENOENT)},
        {"overwritten with junk",
         [](const QString& path, const QString&) {
             ASSERT_TRUE(WriteFile(Native(path), {'j', 'u', 'n', 'k'}));
         },
         0, "not a JPEG"},
        {"cut short",
         [](const QString& path, const QString&) {
             std::vector<std::uint8_t> bytes = Solid(kRed);
             bytes.resize(bytes.size() / 2);
             ASSERT_TRUE(WriteFile(Native(path), bytes));
         },
         0, "JPEG error"},
        {"replaced by a folder",
         [](const QString& path, const QString&) {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QDir().mkpath(path));
         },
         0, std::strerror(EISDIR)},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        QDir(path_).removeRecursively();
        QFile::remove(path_);
        ASSERT_TRUE(WriteFile(Native(path_), Solid(kRed)));
        QString error;
        const QImage before = LoadPictureFile(path_, error);
        ASSERT_FALSE(before.isNull()) << error.toStdString();
        ASSERT_TRUE(Near(before.pixel(37, 68), kRed));

        change.apply(path_, dir_.path());
        const QImage after = LoadPictureFile(path_, error);
        if (change.colour) {
            ASSERT_FALSE(after.isNull()) << error.toStdString();
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(after.size(), change.size);
            EXPECT_TRUE(Near(after.pixel(37, 68), change.colour))
                << std::hex << after.pixel(37, 68);
        } else {
            EXPECT_TRUE(after.isNull());
            EXPECT_TRUE(error.contains(path_)) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::fromLocal8Bit(change.reason)))
                << error.toStdString();
        }
    }
}

TEST_F(PictureReload, FileRestoredAfterAFailureLoadsAgain) {
    QString error;
    const QImage first = LoadPictureFile(path_, error);
    ASSERT_FALSE(first.isNull()) << error.toStdString();
    ASSERT_TRUE(QFile::remove(path_));
    EXPECT_TRUE(LoadPictureFile(path_, error).isNull());
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(WriteFile(Native(path_), Solid(kRed)));
    const QImage again = LoadPictureFile(path_, error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(again, first);
}

// What a file gave, good or bad, is read and decoded once: never twice in
// one command, and not again at a later command while the file is unchanged.
TEST_F(PictureReload, EachFileIsReadOnceWhatEverItHolds) {
    std::vector<std::uint8_t> cut = Solid(kRed);
    cut.resize(cut.size() / 2);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        PictureFault fault;
    } files[] = {
        {"good", Solid(kRed), PictureFault::None},
        {"cut short", cut, PictureFault::Damaged},
        {"too many scans", JpegScanBomb(512, 512, 1000), PictureFault::TooLarge},
        {"not a JPEG", {'j', 'u', 'n', 'k'}, PictureFault::NotJpeg},
    };
    test::OpenWatch watch(dir_.path());
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const QString path = dir_.filePath(QString::fromUtf8(file.name) + ".jpg");
        ASSERT_TRUE(WriteFile(Native(path), file.bytes));
        watch.Take();
        const auto loadAll = [&] {
            const PictureCommand command;
            for (int i = 0; i < 23; ++i) {
                QString error;
                PictureFault fault = PictureFault::None;
                const QImage image = LoadPictureFile(path, error, &fault);
                EXPECT_EQ(fault, file.fault);
                EXPECT_EQ(image.isNull(), file.fault != PictureFault::None);
                EXPECT_EQ(error.isEmpty(), file.fault == PictureFault::None);
            }
        };
        loadAll();
        EXPECT_EQ(watch.Take().size(), 1);
        // Just written: its time stamps cannot yet tell a rewrite, so the next
        // command reads it once more.
        loadAll();
        EXPECT_LE(watch.Take().size(), 1);
        std::this_thread::sleep_for(kPictureStampSlack * 2);
        loadAll();  // compares the bytes one last time
        EXPECT_LE(watch.Take().size(), 1);
        loadAll();
        EXPECT_EQ(watch.Take(), QStringList{}) << "an old unchanged file is not read again";
    }
}

// A file used as the twin of a picture is decoded only above ratio 1, and
// only the twin when it fits: the 1x file's header is read, its pixels are not.
TEST_F(PictureReload, TwinIsShownInsteadOfDecodingTheOneX) {
    // Deck names are relative to the deck's folder, the working directory.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    const QString oneX = QStringLiteral("face.jpg");
    const QString twin = QStringLiteral("face@2x.jpg");
    ASSERT_TRUE(WriteFile(Native(oneX), Solid(kRed)));
    ASSERT_TRUE(WriteFile(Native(twin), Solid(kBlue, 150, 272)));
    const std::string name = Native(oneX);
    QString error;
    PictureFault fault = PictureFault::None;
    const QImage atTwo = LoadShownPicture(name, 2.0, error, &fault);
    ASSERT_EQ(fault, PictureFault::None) << error.toStdString();
    EXPECT_EQ(atTwo.devicePixelRatio(), 2.0);
    EXPECT_EQ(atTwo.size(), QSize(150, 272));
    EXPECT_TRUE(Near(atTwo.pixel(75, 136), kBlue));
    EXPECT_EQ(PictureBytesHeldOffView(), 0u) << "the 1x file, read for its size, is let go";
    const QImage atOne = LoadShownPicture(name, 1.0, error, &fault);
    EXPECT_EQ(atOne.devicePixelRatio(), 1.0);
    EXPECT_TRUE(Near(atOne.pixel(37, 68), kRed));

    // A twin of the wrong size, and the 1x file gone: the 1x file decides.
    ASSERT_TRUE(WriteFile(Native(twin), Solid(kBlue, 152, 272)));
    EXPECT_TRUE(Near(LoadShownPicture(name, 2.0, error, &fault).pixel(37, 68), kRed));
    ASSERT_TRUE(QFile::remove(oneX));
    EXPECT_TRUE(LoadShownPicture(name, 2.0, error, &fault).isNull());
    EXPECT_EQ(fault, PictureFault::NotFound);
    EXPECT_TRUE(error.contains(oneX)) << error.toStdString();
}

}  // namespace
}  // namespace ovlanta
