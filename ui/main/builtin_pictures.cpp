/*
 * Decodes the two card-back JPEGs built into the program with the same decoder, limits and
 * conversion as the deck's pictures, and keeps each in a function-local static, so it is decoded
 * only on its first request. For a device pixel ratio above 1 each back also loads its twin, named
 * by TwinName and decoded the same way. The twin is used only when its size is exactly kTwinScale
 * times the plain image's size; otherwise the plain image is returned.
 */
#include "ui/main/builtin_pictures.h"

#include <QFile>
#include <string>

#include "deckformat/card_files.h"
#include "deckformat/decode_limits.h"
#include "media/jpeg_decode.h"
#include "ui/kit/picture_loader.h"

namespace ovlanta {
namespace {

// Decoded and converted the same way as the deck's pictures.
QImage DecodeResource(const QString& name) {
    QFile file(name);
    // Any failure here (resource not opened, bytes not decoded, a limit exceeded) returns a null
    // QImage rather than reporting an error.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    DecodedPicture picture;
    std::string error;
    if (!DecodeJpeg(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                    static_cast<std::size_t>(bytes.size()), picture, error, kDeckPictureLimits))
        return {};
    return ToImage(picture);
}

// The resource's twin, named by the deck's rule.
QImage WithTwin(const QImage& oneX, const QString& oneXName) {
    QImage twin = DecodeResource(QString::fromStdString(TwinName(oneXName.toStdString())));
    // A missing or undecodable twin comes back null with an empty size, so it fails this check
    // too; e.g. with the 75 x 136 small back and a scale of 2, only a 150 x 272 twin is accepted.
    if (twin.size() != oneX.size() * kTwinScale) return oneX;
    twin.setDevicePixelRatio(kTwinScale);
    return twin;
}

const QString kSmallBackResource = QStringLiteral(":/ovlanta/card_back_small.jpg");
const QString kLargeBackResource = QStringLiteral(":/ovlanta/card_back_large.jpg");

}  // namespace

QImage BuiltinSmallBack(qreal ratio) {
    static const QImage image = DecodeResource(kSmallBackResource);
    if (ratio <= 1.0) return image;
    // Decoded only the first time a ratio above 1 is asked for; every later ratio above 1 gets
    // this same image, whatever its value.
    static const QImage twin = WithTwin(image, kSmallBackResource);
    return twin;
}

QImage BuiltinLargeBack(qreal ratio) {
    static const QImage image = DecodeResource(kLargeBackResource);
    if (ratio <= 1.0) return image;
    static const QImage twin = WithTwin(image, kLargeBackResource);
    return twin;
}

}  // namespace ovlanta
