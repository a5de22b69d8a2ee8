/*
 * Decodes the built-in card backs from Qt resources with the same JPEG decoder and image
 * conversion as the deck's pictures. Each image is held in a function-local static, so each
 * resource is decoded at most once per run. For a pixel ratio above 1, the @2x twin is used only
 * if it decodes to exactly twice the 1x size, for example 150 x 272 for the 75 x 136 small back. A
 * missing or undecodable resource yields a null QImage.
 */
#include "ui/builtin_pictures.h"

#include <QFile>
#include <string>

#include "media/jpeg_decode.h"
#include "ui/picture_loader.h"

namespace ovlanta {
namespace {

// Decoded and converted the same way as the deck's pictures.
QImage DecodeResource(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    DecodedPicture picture;
    std::string error;
    if (!DecodeJpeg(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                    static_cast<std::size_t>(bytes.size()), picture, error))
        return {};
    return ToImage(picture);
}

QImage WithTwin(const QImage& oneX, const QString& twinName) {
    QImage twin = DecodeResource(twinName);
    // A missing twin is a null image and fails this test too, so the 1x picture is returned
    // instead.
    if (twin.size() != oneX.size() * 2) return oneX;
    twin.setDevicePixelRatio(2.0);
    return twin;
}

}  // namespace

QImage BuiltinSmallBack(qreal ratio) {
    static const QImage image = DecodeResource(QStringLiteral(":/ovlanta/card_back_small.jpg"));
    if (ratio <= 1.0) return image;
    static const QImage twin = WithTwin(image, QStringLiteral(":/ovlanta/card_back_small@2x.jpg"));
    return twin;
}

QImage BuiltinLargeBack(qreal ratio) {
    static const QImage image = DecodeResource(QStringLiteral(":/ovlanta/card_back_large.jpg"));
    if (ratio <= 1.0) return image;
    static const QImage twin = WithTwin(image, QStringLiteral(":/ovlanta/card_back_large@2x.jpg"));
    return twin;
}

}  // namespace ovlanta
