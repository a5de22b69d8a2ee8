/*
 * Sorts a loader's English failure reason, together with a second look at the file, into one
 * PictureFailure kind, then gives that kind as Russian words and as a whole sentence naming the
 * file. The checks run in a fixed order and the first match wins.
 */
#include "ui/picture_failure.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace ovlanta {
namespace {

// Matches the C library's message for this errno value, in the local 8-bit encoding, anywhere in
// the reason and without regard to case.
bool Says(const QString& reason, int error) {
    return reason.contains(QString::fromLocal8Bit(std::strerror(error)), Qt::CaseInsensitive);
}

bool SaysAny(const QString& reason, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (reason.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
    return false;
}

bool StartsLikeJpeg(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return true;  // cannot tell: leave it to the reason
    const QByteArray head = file.read(2);
    // JPEG data begins with the start-of-image marker FF D8; a file shorter than two bytes fails
    // this test.
    return head.size() == 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
           static_cast<unsigned char>(head[1]) == 0xD8;
}

}  // namespace

PictureFailure ClassifyPictureFailure(const QString& path, const QString& reason) {
    const QFileInfo info(path);
    // The file's absence is checked first, so a file removed after loading failed reads as
    // NotFound whatever the reason says.
    if (Says(reason, ENOENT) || Says(reason, ENOTDIR) || !info.exists())
        return PictureFailure::NotFound;
    if (Says(reason, EACCES) || Says(reason, EPERM)) return PictureFailure::NoAccess;
    if (Says(reason, EISDIR) || SaysAny(reason, {"not a regular file"}) || !info.isFile())
        return PictureFailure::NotAFile;
    // These are plain substrings, so any reason that mentions "limit" anywhere counts as TooLarge.
    if (SaysAny(reason, {"too large", "too big", "picture size", "limit"}))
        return PictureFailure::TooLarge;
    if (SaysAny(reason, {"memory"})) return PictureFailure::NoMemory;
    // An unreadable file passes StartsLikeJpeg, so unless the reason names JPEG or the extension
    // it ends up as Damaged.
    if (SaysAny(reason, {"not a JPEG", "extension"}) || !StartsLikeJpeg(path))
        return PictureFailure::NotJpeg;
    return PictureFailure::Damaged;
}

QString PictureFailureWords(PictureFailure failure) {
    switch (failure) {
        case PictureFailure::NotFound:
            return QStringLiteral("файл не найден");
        case PictureFailure::NoAccess:
            return QStringLiteral("нет доступа к файлу");
        case PictureFailure::NotAFile:
            return QStringLiteral("это не файл");
        case PictureFailure::NotJpeg:
            return QStringLiteral("это не картинка JPEG");
        case PictureFailure::TooLarge:
            return QStringLiteral("слишком большой рисунок");
        case PictureFailure::NoMemory:
            return QStringLiteral("не хватает памяти");
        case PictureFailure::Damaged:
            break;
    }
    // Reached for Damaged, and for any value the switch does not name.
    return QStringLiteral("файл картинки повреждён");
}

QString PictureFailureText(const QString& path, const QString& reason) {
    return QStringLiteral("Не удаётся показать картинку «%1»: %2.")
        .arg(path, PictureFailureWords(ClassifyPictureFailure(path, reason)));
}

}  // namespace ovlanta
