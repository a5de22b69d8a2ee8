#include "ui/builtin_pictures.h"

#include <QFile>
#include <algorithm>
#include <string>

#include "ui/media/jpeg_decode.h"

namespace ovlanta {
namespace {

// Decoded with the same libjpeg path as the deck's pictures.
QImage DecodeResource(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    DecodedPicture picture;
    std::string error;
    if (!DecodeJpeg(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                    static_cast<std::size_t>(bytes.size()), picture, error))
        return {};
    QImage image(static_cast<int>(picture.width), static_cast<int>(picture.height),
                 QImage::Format_RGB888);
    const std::size_t row = std::size_t{picture.width} * 3;
    for (unsigned y = 0; y < picture.height; ++y)
        std::copy_n(picture.rgb.data() + y * row, row, image.scanLine(static_cast<int>(y)));
    return image;
}

}  // namespace

QImage BuiltinSmallBack() {
    static const QImage image = DecodeResource(QStringLiteral(":/ovlanta/card_back_small.jpg"));
    return image;
}

QImage BuiltinLargeBack() {
    static const QImage image = DecodeResource(QStringLiteral(":/ovlanta/card_back_large.jpg"));
    return image;
}

}  // namespace ovlanta
