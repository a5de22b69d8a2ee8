/*
 * Checks LoadPictureFile on files in a temporary folder. Only the jpg and jpeg extensions, in any
 * case, are accepted, whatever the content. A missing file, a folder, a FIFO or broken bytes each
 * give a null image and an error naming the path with the system's or decoder's reason.
 * WriteRedCard makes a solid 75 x 136 red JPEG for each case.
 */
#include "ui/kit/picture_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "media/file_bytes.h"
#include "tools/jpeg_encode.h"

namespace ovlanta {
namespace {

class PictureFile : public ::testing::Test {
  protected:
    // Every test writes inside dir_, so a folder that failed to create stops it early.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Writes a solid 75 x 136 red JPEG under the given file name.
    QString WriteRedCard(const QString& name) {
        std::vector<std::uint8_t> px;
        for (int i = 0; i < 75 * 136; ++i) px.insert(px.end(), {255, 0, 0});
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(WriteFile(QFile::encodeName(path).toStdString(),
                              EncodeJpeg(px, 75, 136, JpegColor::Rgb)));
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(PictureFile, JpegExtensionsInAnyCaseLoad) {
    // Both extensions in lower, upper and mixed case.
    for (const char* name : {"a.jpg", "b.JPG", "c.jpeg", "d.Jpeg"}) {
        const QString path = WriteRedCard(QString::fromLatin1(name));
        // A success must clear an error left from before.
        QString error = QStringLiteral("stale");
        const QImage image = LoadPictureFile(path, error);
        ASSERT_FALSE(image.isNull()) << name << ": " << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(image.size(), QSize(75, 136)) << name;
        // The centre pixel, checked loosely, since JPEG is lossy.
        const QRgb centre = image.pixel(37, 68);
        EXPECT_GT(qRed(centre), 240) << name;
        EXPECT_LT(qGreen(centre), 16) << name;
        EXPECT_LT(qBlue(centre), 16) << name;
    }
}

TEST_F(PictureFile, OtherExtensionsAreRefusedEvenWithJpegContent) {
    // Real JPEG bytes under each name, so refusal comes from the name alone; d.jpg.gif and e.jpgx
    // only contain jpg.
    for (const char* name : {"a.png", "b.bmp", "noextension", "d.jpg.gif", "e.jpgx"}) {
        const QString path = WriteRedCard(QString::fromLatin1(name));
        QString error;
        EXPECT_TRUE(LoadPictureFile(path, error).isNull()) << name;
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("extension"))) << error.toStdString();
    }
}

TEST_F(PictureFile, MissingFileNamesItAndGivesTheSystemReason) {
    // The card folder is never made, so the open fails with ENOENT.
    const QString path = dir_.filePath(QStringLiteral("card/01.jpg"));
    QString error;
    EXPECT_TRUE(LoadPictureFile(path, error).isNull());
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(ENOENT))))
        << error.toStdString();
}

TEST_F(PictureFile, DirectoryIsRefused) {
    const QString path = dir_.filePath(QStringLiteral("folder.jpg"));
    ASSERT_TRUE(QDir().mkpath(path));
    QString error;
    EXPECT_TRUE(LoadPictureFile(path, error).isNull());
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EISDIR))))
        << error.toStdString();
}

// Opening a FIFO for reading waits for a writer, so a loader that opened it would hang the test
// instead of failing it.
TEST_F(PictureFile, FifoIsRefusedWithoutBlocking) {
    const QString path = dir_.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QString error;
    EXPECT_TRUE(LoadPictureFile(path, error).isNull());
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("not a regular file"))) << error.toStdString();
}

TEST_F(PictureFile, BrokenJpegNamesFileAndDecoderReason) {
    const QString path = dir_.filePath(QStringLiteral("broken.jpg"));
    ASSERT_TRUE(WriteFile(QFile::encodeName(path).toStdString(), {'n', 'o', 'p', 'e'}));
    QString error;
    EXPECT_TRUE(LoadPictureFile(path, error).isNull());
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("not a JPEG"))) << error.toStdString();
}

}  // namespace
}  // namespace ovlanta
