#include "tools/deck/picture_out.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "media/file_bytes.h"
#include "tools/jpeg_encode.h"

namespace ovlanta::deck {

bool WriteJpeg(const QImage& image, const QString& path, QString& error) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const auto w = static_cast<unsigned>(rgb.width());
    const auto h = static_cast<unsigned>(rgb.height());
    // QImage pads its rows; the encoder wants them packed.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
    for (unsigned y = 0; y < h; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * w * 3,
                    rgb.constScanLine(static_cast<int>(y)), static_cast<std::size_t>(w) * 3);
    const std::vector<std::uint8_t> bytes = EncodeJpeg(pixels, w, h, JpegColor::Rgb, 92);
    if (bytes.empty()) {
        error = path + QStringLiteral(": JPEG encoding failed");
        return false;
    }
    if (!WriteFile(path.toStdString(), bytes)) {
        error = path + QStringLiteral(": cannot write");
        return false;
    }
    return true;
}

}  // namespace ovlanta::deck
