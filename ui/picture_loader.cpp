#include "ui/picture_loader.h"

#include <QFile>
#include <QFileInfo>
#include <list>
#include <mutex>
#include <string_view>
#include <vector>

#include "deckformat/card_files.h"
#include "deckformat/deck_picture.h"
#include "deckformat/path_lookup.h"

namespace ovlanta {
namespace {

QString Failure(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot load picture \"%1\": %2").arg(path, reason);
}

// Decoded pictures by the exact bytes they came from. The table shows the
// same back 22 times at every reset, and decoding is what costs; the file is
// still opened and read every time, so a changed, removed or unreadable file
// is noticed and reported exactly as without the cache. Matching on the bytes
// (not on size and time stamps) stays right even when a file is rewritten
// within the file system's time-stamp granularity. The same bytes read as a
// twin are a separate entry, so each use keeps one image with its own ratio.
class DecodeCache {
  public:
    QImage Find(const std::vector<std::uint8_t>& bytes, qreal ratio) {
        const std::size_t key = Hash(bytes);
        const std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->key != key || it->image.devicePixelRatio() != ratio || it->bytes != bytes)
                continue;
            entries_.splice(entries_.begin(), entries_, it);  // most recent first
            return it->image;
        }
        return {};
    }

    // The newest picture is kept even when it alone is over the budget, so
    // a reset decodes its back once however large it is; it goes with the
    // next one added.
    void Add(std::vector<std::uint8_t> bytes, const QImage& image) {
        const std::size_t cost = Cost(bytes, image);
        const std::size_t key = Hash(bytes);
        const std::lock_guard lock(mutex_);
        while (!entries_.empty() && used_ + cost > kBudget) {
            used_ -= Cost(entries_.back().bytes, entries_.back().image);
            entries_.pop_back();
        }
        entries_.push_front(Entry{key, std::move(bytes), image});
        used_ += cost;
    }

  private:
    // Room for every small face with the backs and a few large faces.
    static constexpr std::size_t kBudget = 2 * 1024 * 1024;

    struct Entry {
        std::size_t key;
        std::vector<std::uint8_t> bytes;
        QImage image;
    };

    static std::size_t Hash(const std::vector<std::uint8_t>& bytes) {
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    static std::size_t Cost(const std::vector<std::uint8_t>& bytes, const QImage& image) {
        return bytes.size() + static_cast<std::size_t>(image.sizeInBytes());
    }

    std::mutex mutex_;
    std::list<Entry> entries_;
    std::size_t used_ = 0;
};

DecodeCache& Cache() {
    static DecodeCache cache;
    return cache;
}

}  // namespace

QImage ToImage(const DecodedPicture& picture) {
    QImage image(static_cast<int>(picture.width), static_cast<int>(picture.height),
                 QImage::Format_RGB32);
    if (image.isNull()) return image;
    const std::uint8_t* src = picture.rgb.data();
    for (int y = 0; y < image.height(); ++y) {
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, src += 3) dst[x] = qRgb(src[0], src[1], src[2]);
    }
    return image;
}

namespace {

// The decoded picture marked with the device pixel ratio it is drawn at.
QImage LoadAtRatio(const QString& path, qreal ratio, QString& error, PictureFault& fault) {
    std::vector<std::uint8_t> bytes;
    std::string reason;
    fault = ReadPictureFile(QFile::encodeName(path).toStdString(), bytes, reason);
    if (fault != PictureFault::None) {
        error = Failure(path, QString::fromLocal8Bit(reason));
        return {};
    }
    if (QImage cached = Cache().Find(bytes, ratio); !cached.isNull()) {
        error.clear();
        return cached;
    }
    DecodedPicture picture;
    fault = DecodePicture(bytes, picture, reason);
    if (fault != PictureFault::None) {
        error = Failure(path, QString::fromStdString(reason));
        return {};
    }
    QImage image = ToImage(picture);
    if (image.isNull()) {
        fault = PictureFault::NoMemory;
        error = Failure(path, QStringLiteral("not enough memory"));
        return {};
    }
    image.setDevicePixelRatio(ratio);
    Cache().Add(std::move(bytes), image);
    error.clear();
    return image;
}

}  // namespace

QImage LoadPictureFile(const QString& path, QString& error, PictureFault* fault) {
    PictureFault kind = PictureFault::None;
    QImage image = LoadAtRatio(path, 1.0, error, kind);
    if (fault) *fault = kind;
    return image;
}

QImage PreferTwin(const QImage& oneX, std::string_view name, qreal ratio) {
    if (ratio <= 1.0 || oneX.isNull()) return oneX;
    const std::string twinName = TwinName(name);
    if (twinName.empty()) return oneX;
    const QString path = QString::fromStdString(ResolvePath(twinName));
    QString ignored;  // a missing or bad twin is no fault of the deck
    PictureFault notShown = PictureFault::None;
    const QImage twin = LoadAtRatio(path, kTwinScale, ignored, notShown);
    if (twin.isNull() || twin.size() != oneX.size() * kTwinScale) return oneX;
    return twin;
}

}  // namespace ovlanta
