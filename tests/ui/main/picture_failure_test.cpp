// The window names why a picture could not be shown, in Russian, from the
// kind of fault the loader found: each kind of broken file gets its own words.
#include "ui/kit/picture_failure.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <vector>

#include "media/file_bytes.h"
#include "tools/jpeg_encode.h"
#include "tools/jpeg_scan_bomb.h"
#include "ui/kit/picture_loader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A uniform grey RGB picture, three bytes per pixel. The byte count is computed in std::size_t
// before the vector is sized, so the "huge" row's 2000 × 2000 × 3 = 12,000,000 bytes are counted
// in the vector's own size type.
Bytes Jpeg(unsigned width, unsigned height) {
    const std::vector<std::uint8_t> pixels(std::size_t{width} * height * 3, 0x80);
    return ovlanta::EncodeJpeg(pixels, width, height, ovlanta::JpegColor::Rgb);
}

// A real, well-formed PNG of 75 × 136. It lets the "png" row show that a readable picture in
// another format, saved under a .jpg name, is still refused as not JPEG.
Bytes Png() {
    QImage image(75, 136, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // QImage::save writes through the buffer into bytes, so the buffer has to be open for writing
    // first.
    image.save(&buffer, "PNG");
    return Bytes(bytes.begin(), bytes.end());
}

}  // namespace

class PictureFailureTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row pairs a kind of bad file with the words the message must end with. Several kinds
    // share words: text, a PNG named .jpg and a JPEG named .png all give the same words, and a
    // 2000 × 2000 picture and one with 100 scans both count as too large.
    void reportNamesTheFileAndTheReason_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("missing") << "missing" << QStringLiteral("файл не найден");
        QTest::newRow("folder") << "folder" << QStringLiteral("это не файл");
        QTest::newRow("text named .jpg") << "text" << QStringLiteral("это не картинка JPEG");
        QTest::newRow("PNG named .jpg") << "png" << QStringLiteral("это не картинка JPEG");
        QTest::newRow("truncated JPEG") << "truncated" << QStringLiteral("файл картинки повреждён");
        QTest::newRow("2000 x 2000 JPEG") << "huge" << QStringLiteral("слишком большой рисунок");
        QTest::newRow("100 progressive scans")
            << "scans" << QStringLiteral("слишком большой рисунок");
        QTest::newRow("named .png") << "png name" << QStringLiteral("это не картинка JPEG");
        QTest::newRow("FIFO") << "fifo" << QStringLiteral("это не файл");
    }

    void reportNamesTheFileAndTheReason() {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Only the "png name" row uses a .png name, and its content is a proper JPEG, so its fault
        // can come from the name alone.
        const QString path = dir.filePath(kind == "png name" ? "01.png" : "01.jpg");
        Bytes bytes;
        if (kind == "png name") {
            bytes = Jpeg(75, 136);
        } else if (kind == "fifo") {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind == "scans") {
            // The picture is only 64 × 64, so the "too large" words must come from its 100 scans
            // and not from its dimensions.
            bytes = ovlanta::JpegScanBomb(64, 64, 100);
        } else if (kind == "folder") {
            QVERIFY(QDir(dir.path()).mkdir("01.jpg"));
        } else if (kind == "text") {
            // sizeof text - 1 drops the closing NUL, so the file holds exactly the 22 visible
            // characters and the CR LF.
            const char text[] = "not a picture at all\r\n";
            bytes.assign(text, text + sizeof text - 1);
        } else if (kind == "png") {
            bytes = Png();
        } else if (kind == "truncated") {
            bytes = Jpeg(75, 136);
            // Halving the file keeps its header but cuts off its second half, including the end of
            // the image.
            bytes.resize(bytes.size() / 2);
        } else if (kind == "huge") {
            bytes = Jpeg(2000, 2000);
        }
        // The bytes stay empty for "missing", which creates nothing, and for "folder" and "fifo",
        // which made the path above, so nothing is written for them.
        if (!bytes.empty()) QVERIFY(ovlanta::WriteFile(path.toStdString(), bytes));

        QString reason;
        ovlanta::PictureFault fault = ovlanta::PictureFault::None;
        // The fault starts as None, so the check below that it changed proves the loader set it
        // itself.
        QVERIFY(ovlanta::LoadPictureFile(path, reason, &fault).isNull());
        QVERIFY(!reason.isEmpty());
        QVERIFY(fault != ovlanta::PictureFault::None);
        const QString text = ovlanta::PictureFailureText(path, fault);
        // The message must quote the full path in «» and end with the row's words plus a full
        // stop. On failure the message and the loader's own reason are printed.
        QVERIFY2(text.contains(QStringLiteral("«%1»").arg(path)), qPrintable(text));
        QVERIFY2(text.endsWith(words + '.'), qPrintable(text + " / " + reason));
    }
};

QTEST_MAIN(PictureFailureTest)
#include "picture_failure_test.moc"
