#pragma once
// The one place photos of the journal are decoded: the file's header is read
// first, its format and size checked against the journal's limits, and only
// then is it decoded, scaled down to the size it is shown at, never whole.
// Used off the window's thread as well (QImage and QImageReader allow it).
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace ovlanta {

// The side of the small picture the journal keeps of each photo.
inline constexpr int kPhotoThumbnailSide = 160;

struct DecodedPhoto {
    QImage image;  // upright, fits the box asked for; null when the photo is refused
    // The photo's size upright, known from its header (a phone's photo
    // turned by its orientation).
    QSize size;
    // Why it was refused, in Russian, without the file's name (the caller
    // knows how to name it): empty when decoded.
    QString error;
};

// Decodes the bytes of a JPEG or PNG photo, turned upright as its Exif
// orientation says, scaled to fit box (never larger than the photo itself).
// A file over the journal's limits, of another format, or damaged, is
// refused with the reason.
DecodedPhoto DecodePhoto(const QByteArray& bytes, QSize box);

// A photo file read and made ready for the journal: its bytes, sizes and
// small picture (a JPEG or PNG file), or why it is refused, as a sentence
// naming the file.
struct PhotoFile {
    QByteArray bytes;
    QSize size;
    QByteArray thumbnail;
    QString error;
};
PhotoFile ReadPhotoFile(const QString& path);

}  // namespace ovlanta
