#include "ui/journal/photo_image.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <string>

#include "journal/journal.h"
#include "media/file_bytes.h"

namespace ovlanta {
namespace {

// A JPEG's scans each make the decoder walk every block of the picture
// again; a file of a few kilobytes can hold thousands of them. Photos from
// cameras and editors have at most a dozen.
constexpr int kMaxJpegScans = 32;

// The start-of-scan markers of a JPEG, counted by walking its segments;
// stops counting past limit. Entropy-coded data between markers is skipped
// byte by byte, as a marker there is always 0xFF followed by a non-zero,
// non-restart byte.
int JpegScans(const QByteArray& bytes, int limit) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    int scans = 0;
    qsizetype at = 2;  // after the start-of-image marker
    while (at + 4 <= n && scans <= limit) {
        if (p[at] != 0xFF) {
            ++at;  // entropy-coded data
            continue;
        }
        const unsigned char marker = p[at + 1];
        if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7)) {
            ++at;  // stuffed byte, fill or restart marker inside the data
            continue;
        }
        if (marker == 0xD9) break;  // end of image
        const qsizetype length = (p[at + 2] << 8) | p[at + 3];
        if (marker == 0xDA) ++scans;
        at += 2 + length;
    }
    return scans;
}

QSize Fitted(QSize size, QSize box) {
    if (size.width() <= box.width() && size.height() <= box.height()) return size;
    QSize scaled = size.scaled(box, Qt::KeepAspectRatio);
    return scaled.expandedTo(QSize(1, 1));
}

QString Grouped(int n) {
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(' '));
    return digits;
}

}  // namespace

DecodedPhoto DecodePhoto(const QByteArray& bytes, QSize box) {
    DecodedPhoto out;
    if (bytes.size() > journal::kMaxPhotoBytes) {
        out.error = QStringLiteral("файл больше %1 МБ").arg(journal::kMaxPhotoBytes >> 20);
        return out;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "png") {
        out.error = QStringLiteral("это не снимок JPEG или PNG");
        return out;
    }
    // The file's own size: the journal's limits hold for either way up.
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) {
        out.error = QStringLiteral("снимок повреждён: его размер не читается");
        return out;
    }
    const int side = journal::kMaxPhotoSide;
    if (stored.width() > side || stored.height() > side) {
        out.error = QStringLiteral("снимок больше %1 × %1 точек (в нём %2 × %3)")
                        .arg(Grouped(side), Grouped(stored.width()), Grouped(stored.height()));
        return out;
    }
    if (format == "jpeg" && JpegScans(bytes, kMaxJpegScans) > kMaxJpegScans) {
        out.error =
            QStringLiteral("снимок JPEG из слишком многих проходов (больше %1)").arg(kMaxJpegScans);
        return out;
    }
    // A phone keeps the picture as its sensor saw it and says in the file
    // how to turn it upright: the photo is shown turned, and the decoder
    // scales it before turning, so it is asked for the shown size turned back.
    reader.setAutoTransform(true);
    const bool sideways = reader.transformation() & QImageIOHandler::TransformationRotate90;
    out.size = sideways ? stored.transposed() : stored;
    const QSize shown = Fitted(out.size, box.expandedTo(QSize(1, 1)));
    reader.setScaledSize(sideways ? shown.transposed() : shown);
    // Room for the picture shown, or for the eighth of each side that the
    // JPEG decoder makes on the way to it, and no more: a decoder that would
    // make the whole photo first fails here instead of filling the memory.
    const qint64 eighth = qint64{stored.width() / 8 + 1} * (stored.height() / 8 + 1);
    const qint64 pixels = std::max(qint64{shown.width()} * shown.height(), eighth);
    reader.setAllocationLimit(static_cast<int>((pixels * 4) >> 20) + 8);
    QImage image = reader.read();
    if (image.isNull()) {
        out.error = QStringLiteral("снимок повреждён и не читается");
        return out;
    }
    out.image = std::move(image);
    return out;
}

PhotoFile ReadPhotoFile(const QString& path) {
    PhotoFile file;
    const auto refuse = [&](const QString& why) {
        file.error = QStringLiteral("Фото «%1» не добавлено: %2.").arg(path, why);
        return file;
    };
    std::string bytes;
    std::string reason;
    FileFault fault = FileFault::None;
    // The reader opens without blocking and refuses a FIFO or a device.
    if (!ReadRegularFile(QFile::encodeName(path).toStdString(),
                         static_cast<std::size_t>(journal::kMaxPhotoBytes), bytes, reason,
                         &fault)) {
        switch (fault) {
            case FileFault::NotFound:
                return refuse(QStringLiteral("файла нет"));
            case FileFault::NoAccess:
                return refuse(QStringLiteral("нет прав на чтение файла"));
            case FileFault::NotAFile:
                return refuse(QStringLiteral("это не обычный файл"));
            case FileFault::TooLarge:
                return refuse(
                    QStringLiteral("файл больше %1 МБ").arg(journal::kMaxPhotoBytes >> 20));
            case FileFault::NoMemory:
                return refuse(QStringLiteral("не хватило памяти"));
            default:
                return refuse(QStringLiteral("файл не читается (%1)")
                                  .arg(QString::fromLocal8Bit(reason.c_str())));
        }
    }
    file.bytes = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    bytes = {};
    DecodedPhoto small = DecodePhoto(file.bytes, QSize(kPhotoThumbnailSide, kPhotoThumbnailSide));
    if (!small.error.isEmpty()) return refuse(small.error);
    file.size = small.size;
    QBuffer out(&file.thumbnail);
    out.open(QIODevice::WriteOnly);
    // A photo with transparent parts keeps them; the rest is small as a JPEG.
    const bool alpha = small.image.hasAlphaChannel();
    QImageWriter writer(&out, alpha ? "png" : "jpeg");
    if (!alpha) writer.setQuality(85);
    if (!writer.write(small.image))
        return refuse(QStringLiteral("не удалось сделать его миниатюру"));
    return file;
}

}  // namespace ovlanta
