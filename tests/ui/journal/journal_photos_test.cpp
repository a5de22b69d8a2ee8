// Photos of an entry: decoded scaled from their header on, refused past the
// journal's limits with the file named, and added, shown large and removed on
// the real journal window.
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "tests/harness/window_harness.h"
#include "tests/ui/journal_support.h"
#include "tests/ui/program_fixture.h"
#include "ui/journal/journal_entry_view.h"
#include "ui/journal/journal_menu.h"
#include "ui/journal/photo_image.h"
#include "ui/journal/photo_strip.h"
#include "ui/journal/photo_viewer.h"

using namespace ovlanta;
using namespace ovlanta::test;

namespace {

// Checks the photo code of the journal in two ways. One is direct calls to `DecodePhoto` and
// `ReadPhotoFile` on built images: PNG and JPEG sized and scaled into a box, EXIF turns, and
// refusal of other formats, broken files and sizes past the limits. The other is the journal
// window's `PhotoStrip` and `PhotoViewer`. Local helpers build test images. `BlackPng` writes a
// real PNG chunk by chunk with zlib, and `JpegClaiming` edits a JPEG's frame header so the file
// claims a larger size. `PeakKilobytes` reads the process's peak resident size, so decoding a 12
// 000 × 12 000 image can be shown to stay small in memory.
QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A dark green picture with one red row across its middle, so that a scaled copy is not uniform.
QImage Picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    for (int x = 0; x < w; ++x) image.setPixel(x, h / 2, qRgb(250, 10, 10));
    return image;
}

// Writes v as four big-endian bytes at `at`; `bytes` must already hold at least at + 4 bytes.
void PutBigEndian(QByteArray& bytes, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

// Appends one PNG chunk: length of the data, then type and data, then the CRC-32 of type and data
// together, as PNG requires.
void AddChunk(QByteArray& png, const char* type, const QByteArray& data) {
    QByteArray chunk(type, 4);
    chunk += data;
    QByteArray length(4, '\0');
    PutBigEndian(length, 0, static_cast<quint32>(data.size()));
    QByteArray crc(4, '\0');
    PutBigEndian(crc, 0,
                 static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()),
                                            static_cast<uInt>(chunk.size()))));
    png += length + chunk + crc;
}

// A real RGB PNG of w × h black pixels, deflated row by row, so that the
// test never holds the picture whole.
QByteArray BlackPng(int w, int h) {
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray header(13, '\0');
    PutBigEndian(header, 0, static_cast<quint32>(w));
    PutBigEndian(header, 4, static_cast<quint32>(h));
    header[8] = 8;  // bits per channel
    header[9] = 2;  // RGB
    AddChunk(png, "IHDR", header);
    z_stream z{};
    deflateInit(&z, 1);
    // Each row is a filter byte of 0 followed by 3 × w zero bytes, i.e. black. A 12 000 wide row
    // is 36 001 bytes, reused for every row.
    const QByteArray row(1 + 3 * w, '\0');
    QByteArray out(1 << 16, '\0');
    QByteArray data;
    // The loop runs h + 1 times. The extra pass feeds no input and calls `Z_FINISH` to flush the
    // stream's end.
    for (int y = 0; y <= h; ++y) {
        const bool last = y == h;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        // Drains the 64 KiB output buffer until deflate leaves room in it, which means all pending
        // output has been taken.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(out.constData(), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    AddChunk(png, "IDAT", data);
    AddChunk(png, "IEND", {});
    return png;
}

// A JPEG whose header says w × h over the data of a small picture: the
// decoder makes up the rest, as it does for a file cut short.
QByteArray JpegClaiming(int w, int h) {
    // Starts from a real 16 × 16 JPEG and patches its first baseline frame header.
    QByteArray jpeg = Encoded(Picture(16, 16), "jpeg");
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    // After the marker come two bytes of segment length and one of precision, so the height is at
    // +5 and +6 and the width at +7 and +8, high byte first.
    jpeg[sof + 5] = static_cast<char>(h >> 8);
    jpeg[sof + 6] = static_cast<char>(h & 0xFF);
    jpeg[sof + 7] = static_cast<char>(w >> 8);
    jpeg[sof + 8] = static_cast<char>(w & 0xFF);
    return jpeg;
}

// On Linux `ru_maxrss` is in kilobytes and only ever grows, so a difference between two readings
// gives the growth of the peak.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// True only if the file opened and every byte was written.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class JournalPhotosTest : public ProgramTest {
    Q_OBJECT

  public:
    JournalPhotosTest() : ProgramTest(DataFolder::Fresh) {}

  private slots:
    void photosAreCheckedAndDecodedScaled();
    void phonePhotosAreTurnedUpright();
    void twelveThousandSquareIsNeverDecodedWhole();
    void aFifoOrAFolderIsRefusedAtOnce();
    void photosAreAddedShownLargeAndRemovedOnTheWindow();
    void photosChangedAnotherWayShowOnTheEntryInView();
};

// Each case decodes into a 160 × 160 box. Scaling keeps the aspect ratio: 400 × 100 becomes 160 ×
// 40 (factor 0.4), and 90 × 300 becomes 48 × 160. A picture already inside the box keeps its size.
// `size` is always the file's full size.
void JournalPhotosTest::photosAreCheckedAndDecodedScaled() {
    const QByteArray png = Encoded(Picture(400, 100), "png");
    const QByteArray jpeg = Encoded(Picture(90, 300), "jpeg");
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size;     // of the file, when decoded
        QSize shown;    // in a 160 × 160 box
        QString error;  // part of it, when refused
    } cases[] = {
        {"PNG", png, {400, 100}, {160, 40}, {}},
        {"JPEG", jpeg, {90, 300}, {48, 160}, {}},
        {"smaller than the box", Encoded(Picture(20, 10), "png"), {20, 10}, {20, 10}, {}},
        {"GIF", Encoded(Picture(10, 10), "gif"), {}, {}, QStringLiteral("не снимок JPEG или PNG")},
        {"text", QByteArray("just some text"), {}, {}, QStringLiteral("не снимок JPEG или PNG")},
        {"PNG cut short", png.left(png.size() / 2), {}, {}, QStringLiteral("повреждён")},
        {"JPEG cut in its header", jpeg.left(30), {}, {}, QStringLiteral("повреждён")},
        {"12 001 wide", BlackPng(12001, 2), {}, {}, QStringLiteral("больше 12 000 × 12 000 точек")},
        {"over 20 MB", png + QByteArray(20 << 20, '\0'), {}, {}, QStringLiteral("больше 20 МБ")},
    };
    for (const auto& c : cases) {
        const DecodedPhoto photo = DecodePhoto(c.bytes, QSize(160, 160));
        if (c.error.isEmpty()) {
            QVERIFY2(photo.error.isEmpty(), qPrintable(QString(c.name) + ": " + photo.error));
            QCOMPARE(photo.size, c.size);
            QCOMPARE(photo.image.size(), c.shown);
        } else {
            QVERIFY2(photo.image.isNull(), c.name);
            QVERIFY2(photo.error.contains(c.error),
                     qPrintable(QString(c.name) + ": " + photo.error));
        }
    }
    // A JPEG of thousands of scans is refused before the decoder walks them.
    QByteArray scans = jpeg.left(jpeg.size() - 2);
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    const QByteArray scan = jpeg.mid(sos, jpeg.size() - 2 - sos);
    for (int i = 0; i < 40; ++i) scans += scan;
    scans += QByteArray("\xFF\xD9", 2);
    QVERIFY(DecodePhoto(scans, QSize(160, 160)).error.contains(QStringLiteral("проходов")));
}

void JournalPhotosTest::phonePhotosAreTurnedUpright() {
    // 300 × 90 as the sensor saw it, red in its top-left quarter.
    QImage sensor(300, 90, QImage::Format_RGB32);
    sensor.fill(Qt::darkGreen);
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 150; ++x) sensor.setPixel(x, y, qRgb(240, 0, 0));
    const struct {
        int orientation;
        QSize size;   // upright
        QSize shown;  // in a 160 × 160 box
        QSize large;  // in a wide 400 × 200 box, as a screen is
        Qt::Corner red;
    } cases[] = {
        {1, {300, 90}, {160, 48}, {300, 90}, Qt::TopLeftCorner},
        {3, {300, 90}, {160, 48}, {300, 90}, Qt::BottomRightCorner},
        {6, {90, 300}, {48, 160}, {60, 200}, Qt::TopRightCorner},
        {8, {90, 300}, {48, 160}, {60, 200}, Qt::BottomLeftCorner},
    };
    // Samples two pixels in from the given corner, which stays inside the red quarter despite JPEG
    // blur at the edge.
    const auto redAt = [](const QImage& image, Qt::Corner corner) {
        const int x =
            corner == Qt::TopLeftCorner || corner == Qt::BottomLeftCorner ? 2 : image.width() - 3;
        const int y =
            corner == Qt::TopLeftCorner || corner == Qt::TopRightCorner ? 2 : image.height() - 3;
        const QColor c = image.pixelColor(x, y);
        return c.red() > 180 && c.green() < 60;
    };
    for (const auto& c : cases) {
        const QString name = QStringLiteral("orientation %1").arg(c.orientation);
        const QByteArray bytes = WithOrientation(Encoded(sensor, "jpeg"), c.orientation);
        // The small picture and the large view alike.
        for (const QSize box : {QSize(160, 160), QSize(400, 200)}) {
            const DecodedPhoto photo = DecodePhoto(bytes, box);
            QVERIFY2(photo.error.isEmpty(), qPrintable(name + ": " + photo.error));
            QCOMPARE(photo.size, c.size);
            QCOMPARE(photo.image.size(), box.width() == 160 ? c.shown : c.large);
            QVERIFY2(redAt(photo.image, c.red), qPrintable(name));
        }
        // The journal keeps the upright size and an upright small picture
        // (which carries no orientation of its own).
        const QString path = home_->Path() + QStringLiteral("/phone.jpg");
        QVERIFY(WriteFile(path, bytes));
        const PhotoFile file = ReadPhotoFile(path);
        QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
        QCOMPARE(file.size, c.size);
        const DecodedPhoto small = DecodePhoto(file.thumbnail, QSize(160, 160));
        QCOMPARE(small.image.size(), c.shown);
        QVERIFY2(redAt(small.image, c.red), qPrintable(name + ", small picture"));
    }
}

void JournalPhotosTest::twelveThousandSquareIsNeverDecodedWhole() {
    // Whole, each is 576 MB of pixels; a thumbnail is 100 KB.
    const long before = PeakKilobytes();
    for (const QByteArray& bytes : {BlackPng(12000, 12000), JpegClaiming(12000, 12000)}) {
        QElapsedTimer timer;
        timer.start();
        const DecodedPhoto photo = DecodePhoto(bytes, QSize(160, 160));
        QVERIFY2(photo.error.isEmpty(), qPrintable(photo.error));
        QCOMPARE(photo.size, QSize(12000, 12000));
        QCOMPARE(photo.image.size(), QSize(160, 160));
        qInfo("decoded in %lld ms", static_cast<long long>(timer.elapsed()));
    }
    // Kilobytes divided by 1024 gives megabytes.
    const long grown = (PeakKilobytes() - before) / 1024;
    QVERIFY2(grown < 200, qPrintable(QStringLiteral("peak grew by %1 MB").arg(grown)));
}

// Opening a FIFO for reading with no writer would block, so the call returning within 2 s shows
// the file type is checked before any read. A folder is refused the same way, and a missing path
// has its own message.
void JournalPhotosTest::aFifoOrAFolderIsRefusedAtOnce() {
    const QString fifo = home_->Path() + QStringLiteral("/photo.jpg");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    const PhotoFile file = ReadPhotoFile(fifo);
    QVERIFY(timer.elapsed() < 2000);
    QCOMPARE(file.error, QStringLiteral("Фото «%1» не добавлено: это не обычный файл.").arg(fifo));
    QVERIFY(ReadPhotoFile(home_->Path()).error.contains(QStringLiteral("не обычный файл")));
    QVERIFY(ReadPhotoFile(home_->Path() + QStringLiteral("/none.png"))
                .error.contains(QStringLiteral("файла нет")));
}

void JournalPhotosTest::photosAreAddedShownLargeAndRemovedOnTheWindow() {
    Tmainw& w = program_->W();
    program_->Start();
    program_->Stop();
    SaveReading(w, QStringLiteral("Фото на столе"));
    JournalWindow* j = OpenJournal(w);
    QVERIFY(j);
    Pick(j, 0);
    auto* strip = j->findChild<PhotoStrip*>(QStringLiteral("entryPhotos"));
    QVERIFY(strip);
    auto* list = strip->findChild<QListWidget*>(QStringLiteral("photoList"));
    auto* add = strip->findChild<QPushButton*>(QStringLiteral("addPhoto"));
    auto* remove = strip->findChild<QPushButton*>(QStringLiteral("removePhoto"));
    QCOMPARE(add->text(), QStringLiteral("Добавить фото…"));
    QCOMPARE(remove->text(), QStringLiteral("Удалить фото"));
    QCOMPARE(add->accessibleName(), QStringLiteral("Добавить фото"));
    QVERIFY(add->isEnabled());
    QVERIFY(!remove->isEnabled());
    QVERIFY(add->focusPolicy() & Qt::TabFocus);

    const QString good = home_->Path() + QStringLiteral("/стол.png");
    const QString broken = home_->Path() + QStringLiteral("/broken.jpg");
    QVERIFY(WriteFile(good, Encoded(Picture(640, 480), "png")));
    // 15 bytes: a JPEG start and APP0 marker followed by text, so the file looks like a JPEG but
    // its size cannot be read.
    QVERIFY(WriteFile(broken, QByteArray("\xFF\xD8\xFF\xE0 not really", 15)));
    // The spy is made before `AddFile` so a synchronous `Finished` is not missed. `count() > 0`
    // covers that case, and otherwise the lambda waits up to 20 s.
    const auto addAndWait = [&](const QString& path) {
        QSignalSpy finished(strip, &PhotoStrip::Finished);
        strip->AddFile(path);
        return finished.count() > 0 || finished.wait(20000);
    };
    QVERIFY(addAndWait(good));
    QCOMPARE(strip->Count(), 1);
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 1);
    QVERIFY(!list->item(0)->icon().isNull());
    QCOMPARE(list->item(0)->data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("Фото 1 из 1, 640 × 480 точек"));
    QVERIFY(program_->TakeBoxes().empty());

    // The broken file must leave the count at 1 and show one box naming the file and the reason.
    QVERIFY(addAndWait(broken));
    QCOMPARE(strip->Count(), 1);
    const std::vector<SeenBox> boxes = program_->TakeBoxes();
    QCOMPARE(boxes.size(), std::size_t{1});
    QCOMPARE(boxes[0].text,
             QStringLiteral("Фото «%1» не добавлено: снимок повреждён: его размер не читается.")
                 .arg(broken));

    // In the journal file, with the entry; seen again after the window closes.
    const auto entries = EntriesIn(home_->JournalFile());
    QCOMPARE(entries.size(), std::size_t{1});
    {
        journal::Result<journal::Store> store =
            journal::Store::Open(home_->JournalFile().toStdString(), false);
        QVERIFY(store);
        const std::vector<journal::Photo> kept = store->Photos(entries[0].id).value();
        QCOMPARE(kept.size(), std::size_t{1});
        QCOMPARE(kept[0].width, 640);
        // The stored bytes are the file as it was, checked by comparing the length with the file
        // on disk.
        QCOMPARE(store->PhotoBytes(kept[0].id).value().size(),
                 static_cast<std::size_t>(QFileInfo(good).size()));
    }

    // Enter on the photo shows it large.
    list->setFocus();
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    auto* viewer = j->findChild<PhotoViewer*>(QStringLiteral("photoViewer"));
    QVERIFY(viewer);
    QSignalSpy loaded(viewer, &PhotoViewer::Loaded);
    QVERIFY(loaded.count() > 0 || loaded.wait(20000));
    auto* picture = viewer->findChild<QLabel*>(QStringLiteral("photoPicture"));
    QCOMPARE(picture->pixmap().size(), QSize(640, 480));
    QCOMPARE(picture->accessibleName(), QStringLiteral("Фото 1 из 1, 640 × 480 точек"));
    viewer->close();

    // «Удалить фото», answered «Да».
    OnNextModal([](QWidget* box) { box->findChild<QPushButton*>(QStringLiteral("yes"))->click(); });
    QVERIFY(remove->isEnabled());
    remove->click();
    QCOMPARE(strip->Count(), 0);
    QVERIFY(!list->isVisible());
    journal::Result<journal::Store> store =
        journal::Store::Open(home_->JournalFile().toStdString(), false);
    QVERIFY(store->Photos(entries[0].id).value().empty());
}

void JournalPhotosTest::photosChangedAnotherWayShowOnTheEntryInView() {
    Tmainw& w = program_->W();
    program_->Start();
    program_->Stop();
    SaveReading(w, QStringLiteral("Фото со стороны"));
    JournalWindow* j = OpenJournal(w);
    QVERIFY(j);
    Pick(j, 0);
    auto* strip = j->findChild<PhotoStrip*>(QStringLiteral("entryPhotos"));
    auto* view = j->findChild<JournalEntryView*>();
    QVERIFY(strip && view && view->Entry());
    auto* list = strip->findChild<QListWidget*>(QStringLiteral("photoList"));
    QCOMPARE(strip->Count(), 0);
    const std::int64_t entry = view->Entry()->id;

    const QString path = home_->Path() + QStringLiteral("/стол.png");
    QVERIFY(WriteFile(path, Encoded(Picture(640, 480), "png")));
    const PhotoFile file = ReadPhotoFile(path);
    QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
    // The string views point into `file.bytes` and `file.thumbnail`, so `file` must outlive
    // `photo` and the `AddPhoto` calls below.
    const journal::NewPhoto photo{
        std::string_view(file.bytes.constData(), static_cast<std::size_t>(file.bytes.size())),
        file.size.width(), file.size.height(),
        std::string_view(file.thumbnail.constData(),
                         static_cast<std::size_t>(file.thumbnail.size()))};
    const auto names = [&] {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->data(Qt::AccessibleTextRole).toString();
        return shown;
    };
    // Added and taken away through the window's journal, not the strip.
    std::shared_ptr<journal::Store> store = w.findChild<JournalMenu*>()->Store(false);
    QVERIFY(store);
    const journal::Result<journal::Photo> first = store->AddPhoto(entry, photo);
    QVERIFY(first);
    QVERIFY(store->AddPhoto(entry, photo));
    QTRY_COMPARE(strip->Count(), 2);
    QVERIFY(list->isVisible());
    QCOMPARE(names(), QStringList({QStringLiteral("Фото 1 из 2, 640 × 480 точек"),
                                   QStringLiteral("Фото 2 из 2, 640 × 480 точек")}));
    QVERIFY(store->RemovePhoto(first->id));
    QTRY_COMPARE(strip->Count(), 1);
    QCOMPARE(names(), QStringList({QStringLiteral("Фото 1 из 1, 640 × 480 точек")}));
    // The entry in view stays the same one after photos change under it.
    QVERIFY(view->Entry() && view->Entry()->id == entry);
}

QTEST_MAIN(JournalPhotosTest)
#include "journal_photos_test.moc"
