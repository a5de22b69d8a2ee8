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
