#include "ui/kit/picture_loader.h"

#include <sys/stat.h>

#include <QFile>
#include <QSize>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <list>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "deckformat/card_files.h"
#include "deckformat/deck_picture.h"
#include "deckformat/path_lookup.h"

namespace ovlanta {
namespace {

QString Failure(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot load picture \"%1\": %2").arg(path, reason);
}

std::int64_t Nanoseconds(const timespec& t) {
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// What stat says of a file: equal stamps mean an unchanged file, unless it
// was written within the time stamps' granularity of the last look.
struct FileStamp {
    int error = 0;  // stat's errno, 0 when it answered
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
    struct stat st {};
    FileStamp stamp;
    if (::stat(path.c_str(), &st) != 0) {
        stamp.error = errno;
        return stamp;
    }
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.mode = st.st_mode;
    stamp.size = st.st_size;
    stamp.modified = Nanoseconds(st.st_mtim);
    stamp.changed = Nanoseconds(st.st_ctim);
    return stamp;
}

std::int64_t Now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

// How long after a write its time stamps may still read the same: a few
// clock ticks where they have nanoseconds, two seconds where they are whole
// seconds (FAT keeps two).
std::int64_t StampSlack(const FileStamp& stamp) {
    constexpr std::int64_t kSecond = 1'000'000'000;
    if (stamp.modified % kSecond == 0 && stamp.changed % kSecond == 0) return 2 * kSecond;
    return std::chrono::nanoseconds(kPictureStampSlack).count();
}

enum class Need { Size, Image };

struct Loaded {
    PictureFault fault = PictureFault::None;
    QString error;
    QSize size;    // from the header
    QImage image;  // null unless decoded
};

// What each picture file gave, by its path: read once, decoded only when an
// image is asked for, kept while the file stays as it was.
class PictureStore {
  public:
    Loaded Lookup(const QString& path, Need need, qreal ratio) {
        const std::string native = QFile::encodeName(path).toStdString();
        const std::lock_guard lock(mutex_);
        const std::int64_t now = Now();
        const FileStamp stamp = StampOf(native);
        Entry& e = Touch(path);
        const bool seenInCommand = depth_ > 0 && e.command == command_;
        const bool unchanged = e.known && e.stamp == stamp &&
                               (seenInCommand || std::max(stamp.modified, stamp.changed) <
                                                     e.lookedAt - StampSlack(stamp));
        // Bytes kept from a look for the size alone are good for the next look only.
        const std::vector<std::uint8_t> kept = std::exchange(e.kept, {});
        if (unchanged && !Holds(e, need) && seenInCommand && !kept.empty())
            Decode(e, path, kept, ratio);
        else if (!unchanged || !Holds(e, need))
            Refresh(e, path, native, stamp, now, need, ratio, depth_ > 0);
        e.command = command_;
        Loaded result = e.loaded;
        if (!result.image.isNull() && result.image.devicePixelRatio() != ratio)
            result.image.setDevicePixelRatio(ratio);
        Trim();
        return result;
    }

    // The bytes kept from reading path for its size are not wanted after all.
    void ForgetBytes(const QString& path) {
        const std::lock_guard lock(mutex_);
        if (const auto it = index_.find(path); it != index_.end()) Release(it->second->kept);
    }

    void BeginCommand() {
        const std::lock_guard lock(mutex_);
        if (depth_++ == 0) ++command_;
    }
    void EndCommand() {
        const std::lock_guard lock(mutex_);
        if (--depth_ == 0)
            for (Entry& e : entries_) Release(e.kept);
    }

  private:
    struct Entry {
        QString path;
        bool known = false;
        FileStamp stamp;
        std::int64_t lookedAt = 0;  // when stat was asked, before the bytes were read
        std::uint64_t command = 0;
        bool readOk = false;  // hash and length are of the bytes last read
        std::size_t hash = 0;
        std::size_t length = 0;
        bool decoded = false;  // loaded holds the decoding's outcome
        Loaded loaded;
        // Within a command, the bytes read for the size alone, in case the
        // picture is wanted next (the twin does not fit): never read twice.
        std::vector<std::uint8_t> kept;
    };

    // "kept = {}" would empty the bytes and keep their memory.
    static void Release(std::vector<std::uint8_t>& bytes) {
        std::vector<std::uint8_t>().swap(bytes);
    }

    static bool Holds(const Entry& e, Need need) {
        return e.decoded || (need == Need::Size && e.loaded.size.isValid());
    }

    Entry& Touch(const QString& path) {
        if (const auto it = index_.find(path); it != index_.end()) {
            entries_.splice(entries_.begin(), entries_, it->second);  // most recent first
            return entries_.front();
        }
        entries_.push_front(Entry{});
        entries_.front().path = path;
        index_[path] = entries_.begin();
        return entries_.front();
    }

    static void Refresh(Entry& e, const QString& path, const std::string& native,
                        const FileStamp& stamp, std::int64_t now, Need need, qreal ratio,
                        bool keepBytes) {
        std::vector<std::uint8_t> bytes;
        std::string reason;
        const PictureFault readFault = ReadPictureFile(native, bytes, reason);
        const std::size_t hash = readFault == PictureFault::None ? Hash(bytes) : 0;
        // The same bytes as last time keep what was learnt of them.
        const bool sameBytes = e.readOk && readFault == PictureFault::None && e.hash == hash &&
                               e.length == bytes.size();
        if (!sameBytes) {
            e.decoded = false;
            e.loaded = Loaded{};
        }
        e.readOk = readFault == PictureFault::None;
        e.known = true;
        e.stamp = stamp;
        e.lookedAt = now;
        e.hash = hash;
        e.length = bytes.size();
        if (readFault != PictureFault::None) {
            e.loaded.fault = readFault;
            e.loaded.error = Failure(path, QString::fromLocal8Bit(reason));
            e.decoded = true;  // nothing more to learn from it
            return;
        }
        if (!e.loaded.size.isValid()) {
            unsigned width = 0, height = 0;
            if (ReadJpegSize(bytes.data(), bytes.size(), width, height))
                e.loaded.size = QSize(static_cast<int>(width), static_cast<int>(height));
            else
                need = Need::Image;  // only decoding says what is wrong with it
        }
        if (need == Need::Image && !e.decoded)
            Decode(e, path, bytes, ratio);
        else if (keepBytes && !e.decoded)
            e.kept = std::move(bytes);
    }

    static void Decode(Entry& e, const QString& path, const std::vector<std::uint8_t>& bytes,
                       qreal ratio) {
        e.decoded = true;
        DecodedPicture picture;
        std::string reason;
        e.loaded.fault = DecodePicture(bytes, picture, reason);
        if (e.loaded.fault != PictureFault::None) {
            e.loaded.error = Failure(path, QString::fromStdString(reason));
            return;
        }
        QImage image = ToImage(picture);
        if (image.isNull()) {
            e.loaded.fault = PictureFault::NoMemory;
            e.loaded.error = Failure(path, QStringLiteral("not enough memory"));
            return;
        }
        image.setDevicePixelRatio(ratio);
        e.loaded.image = std::move(image);
    }

    static std::size_t Hash(const std::vector<std::uint8_t>& bytes) {
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // A decoded picture is kept only while a control shows it (its pixels
    // are then shared with the control and cost nothing more here): a face
    // leaves the table for good when the reading ends, and decoding it again
    // for a later reading costs a millisecond. Failures and sizes are small
    // and kept.
    void Trim() {
        for (Entry& e : entries_) {
            if (e.loaded.image.isNull() || !e.loaded.image.isDetached()) continue;
            e.loaded.image = QImage();
            e.decoded = false;
        }
        while (entries_.size() > kMaxEntries) {
            index_.erase(entries_.back().path);
            entries_.pop_back();
        }
    }

    // Far more than the deck's picture names and their twins.
    static constexpr std::size_t kMaxEntries = 512;

  public:
    std::size_t BytesHeldAlone() {
        const std::lock_guard lock(mutex_);
        std::size_t bytes = 0;
        for (const Entry& e : entries_) {
            if (!e.loaded.image.isNull() && e.loaded.image.isDetached())
                bytes += static_cast<std::size_t>(e.loaded.image.sizeInBytes());
            bytes += e.kept.capacity();
        }
        return bytes;
    }

  private:
    std::mutex mutex_;
    std::list<Entry> entries_;
    std::unordered_map<QString, std::list<Entry>::iterator> index_;
    std::uint64_t command_ = 1;
    int depth_ = 0;
};

PictureStore& Store() {
    static PictureStore store;
    return store;
}

QImage Answer(const Loaded& loaded, QString& error, PictureFault* fault) {
    error = loaded.error;
    if (fault) *fault = loaded.fault;
    return loaded.fault == PictureFault::None ? loaded.image : QImage();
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

QImage LoadPictureFile(const QString& path, QString& error, PictureFault* fault) {
    return Answer(Store().Lookup(path, Need::Image, 1.0), error, fault);
}

QImage LoadShownPicture(std::string_view name, qreal ratio, QString& error, PictureFault* fault) {
    const QString path = QString::fromStdString(ResolvePath(name));
    const std::string twinName = ratio > 1.0 ? TwinName(name) : std::string();
    if (twinName.empty()) return LoadPictureFile(path, error, fault);
    const PictureCommand command;  // the 1x file is read once, whichever is shown
    const Loaded oneX = Store().Lookup(path, Need::Size, 1.0);
    if (oneX.fault != PictureFault::None) return Answer(oneX, error, fault);
    // A missing or bad twin is no fault of the deck: the 1x picture is shown.
    const QString twinPath = QString::fromStdString(ResolvePath(twinName));
    const Loaded twin = Store().Lookup(twinPath, Need::Image, kTwinScale);
    if (twin.fault == PictureFault::None && twin.image.size() == oneX.size * kTwinScale) {
        Store().ForgetBytes(path);
        return Answer(twin, error, fault);
    }
    return LoadPictureFile(path, error, fault);
}

std::size_t PictureBytesHeldOffView() {
    return Store().BytesHeldAlone();
}

PictureCommand::PictureCommand() {
    Store().BeginCommand();
}

PictureCommand::~PictureCommand() {
    Store().EndCommand();
}

}  // namespace ovlanta
