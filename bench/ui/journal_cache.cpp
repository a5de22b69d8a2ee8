/*
 * Makes or reuses the big benchmark journal. MakeJournalCache writes the four photo files afresh
 * on every call, then reuses the journal only when «made-with» holds the same stamp line and the
 * journal exists. Otherwise it deletes the journal with its WAL and shared-memory files, fills the
 * entries, adds the photos and writes the stamp last, so a build cut short is never reused. The
 * photos are grainy JPEGs encoded in memory, read back through ReadPhotoFile and attached two to
 * an entry through the Store.
 */
#include "journal_cache.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/journal_fill.h"
#include "journal/journal.h"
#include "tests/ui/journal_support.h"
#include "ui/journal/photo_image.h"

namespace ovlanta::bench {
namespace {

// What a cache was made with; a different line makes it again.
QByteArray Stamp(int entries, int photos) {
    // For 100000 entries and 1000 photos the line is «100000 1000 photos 1».
    return QByteArray::number(entries) + ' ' + QByteArray::number(photos) + " photos 1\n";
}

// A picture that compresses about as a photo does: soft light with grain.
QImage Grainy(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = seed;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // A linear congruential step wrapping modulo 2^32; its top four bits less 8 give grain
            // from -8 to 7.
            state = state * 1664525U + 1013904223U;
            const int grain = static_cast<int>(state >> 28) - 8;
            // Channels stay within 0 to 255: red 52 to 186 across the width, green 82 to 176 down
            // the height, blue 112 to 167 in 64-pixel squares.
            const int r = 60 + 120 * x / width + grain;
            const int g = 90 + 80 * y / height + grain;
            const int b = 120 + ((x / 64 + y / 64) % 2) * 40 + grain;
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

QByteArray Jpeg(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// The photo files: a small camera picture up to a phone's twelve megapixels,
// the last one lying on its side with the orientation that turns it upright.
QStringList MakePhotoFiles(const QString& folder) {
    // The seed is the width, so each size has its own grain; the last, 4000 by 3000, is twelve
    // megapixels and gets orientation 6.
    const struct {
        int width, height, quality, orientation;
    } kinds[] = {{1280, 960, 92, 0}, {2048, 1536, 88, 0}, {3264, 2448, 88, 0}, {4000, 3000, 88, 6}};
    QStringList files;
    for (const auto& k : kinds) {
        QByteArray bytes =
            Jpeg(Grainy(k.width, k.height, static_cast<quint32>(k.width)), k.quality);
        if (k.orientation != 0) bytes = test::WithOrientation(bytes, k.orientation);
        const QString path = folder + QStringLiteral("/photo-%1x%2.jpg").arg(k.width).arg(k.height);
        QFile file(path);
        // A file that cannot be written gives an empty list, which MakeJournalCache treats as
        // failure.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
        files << path;
    }
    return files;
}

bool AddPhotos(const std::string& path, const QStringList& files, int photos) {
    std::vector<PhotoFile> read;
    for (const QString& f : files) {
        read.push_back(ReadPhotoFile(f));
        if (!read.back().error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(read.back().error));
            return false;
        }
        std::printf("  photo %s: %lld KB\n", qPrintable(QFileInfo(f).fileName()),
                    static_cast<long long>(read.back().bytes.size() / 1024));
    }
    journal::Result<journal::Store> store = journal::Store::Open(path, false);
    if (!store) return false;
    auto listed = store->Query({});
    if (!listed || listed->empty()) return false;
    const std::vector<journal::Summary>& entries = *listed;
    // Photos go two to an entry on evenly spaced indices of Query's order: 1000 photos on 100000
    // entries give 500 entries, step 200, so photos 0 and 1 go to index 0 and 998 and 999 to
    // 99800; with fewer entries, step is 1 and the min clamps to the last.
    const std::size_t withPhotos = static_cast<std::size_t>((photos + 1) / 2);
    const std::size_t step = std::max<std::size_t>(1, entries.size() / withPhotos);
    for (int k = 0; k < photos; ++k) {
        const std::size_t at = std::min(entries.size() - 1, static_cast<std::size_t>(k / 2) * step);
        // The newest entry shows the phone's photo first.
        const PhotoFile& p = read[static_cast<std::size_t>(k + 3) % read.size()];
        const journal::NewPhoto photo{
            std::string_view(p.bytes.constData(), static_cast<std::size_t>(p.bytes.size())),
            p.size.width(), p.size.height(),
            std::string_view(p.thumbnail.constData(),
                             static_cast<std::size_t>(p.thumbnail.size()))};
        if (!store->AddPhoto(entries[at].id, photo)) return false;
    }
    return true;
}

}  // namespace

JournalCache MakeJournalCache(const QString& folder, int entries, int photos) {
    JournalCache cache;
    cache.dataHome = QDir(folder).absolutePath();
    cache.journal = cache.dataHome + QStringLiteral("/ovlanta/journal.sqlite");
    cache.photoEntry = QStringLiteral("номер %1").arg(entries - 1);
    QDir().mkpath(cache.dataHome + QStringLiteral("/ovlanta"));
    const QString stampFile = cache.dataHome + QStringLiteral("/made-with");
    QFile stamp(stampFile);
    const bool made = stamp.open(QIODevice::ReadOnly) &&
                      stamp.readAll() == Stamp(entries, photos) && QFile::exists(cache.journal);
    stamp.close();
    // Made before the reuse check, so an empty list also sends the call down the failing path.
    cache.photos = MakePhotoFiles(cache.dataHome);
    if (made && !cache.photos.isEmpty()) {
        std::printf("using the journal made before in %s\n", qPrintable(cache.dataHome));
        return cache;
    }
    QFile::remove(stampFile);
    // The -wal and -shm files go too, so none left from an old journal is met by the new one.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(cache.journal + QString::fromLatin1(suffix));
    std::printf("making a journal of %d entries and %d photos in %s…\n", entries, photos,
                qPrintable(cache.dataHome));
    QElapsedTimer timer;
    timer.start();
    if (cache.photos.isEmpty() ||
        !journal::bench::FillJournal(cache.journal.toStdString(), entries)) {
        std::fprintf(stderr, "could not make the journal at %s\n", qPrintable(cache.journal));
        return {};
    }
    std::printf("  entries made in %.1f s\n", static_cast<double>(timer.restart()) / 1000);
    if (!AddPhotos(cache.journal.toStdString(), cache.photos, photos)) {
        std::fprintf(stderr, "could not add the photos to %s\n", qPrintable(cache.journal));
        return {};
    }
    std::printf("  photos added in %.1f s\n", static_cast<double>(timer.elapsed()) / 1000);
    // The stamp is written only after both steps succeed.
    if (!stamp.open(QIODevice::WriteOnly) || stamp.write(Stamp(entries, photos)) < 0) return {};
    return cache;
}

}  // namespace ovlanta::bench
