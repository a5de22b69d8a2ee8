/*
 * Makes damaged deck files from good ones. Each builder copies a good file and overwrites a few
 * bytes at offsets found by searching for a marker, so the result stays well formed except for one
 * chosen fault. Find locates the markers, Put16Be and Put32Le write big- and little-endian fields,
 * and FrameHeader points past the JPEG frame marker and its length.
 */
#include "tests/robust/bad_files.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace ovlanta::robust {
namespace {

// Returns the offset of the first match of what; a fixture without the marker throws instead of
// returning end, so no byte is ever patched at a wrong offset.
std::size_t Find(const Bytes& bytes, std::string_view what) {
    const Bytes needle(what.begin(), what.end());  // as bytes: char 0xFF is negative
    const auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    if (at == bytes.end()) throw std::runtime_error("fixture lacks " + std::string(what));
    return static_cast<std::size_t>(at - bytes.begin());
}

// Writes v high byte first, as JPEG header fields are stored: 60000 (0xEA60) becomes EA 60. at()
// throws if the field would run past the end.
void Put16Be(Bytes& b, std::size_t at, unsigned v) {
    b.at(at) = static_cast<std::uint8_t>(v >> 8);
    b.at(at + 1) = static_cast<std::uint8_t>(v);
}

// Writes v low byte first, as RIFF/AVI header fields are stored.
void Put32Le(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

// Offset of the baseline frame header's payload (after FF C0 and the length).
std::size_t FrameHeader(const Bytes& jpeg) {
    return Find(jpeg, std::string_view("\xFF\xC0", 2)) + 4;
}

}  // namespace

Bytes Truncated(const Bytes& good) {
    // Keeps the first 60 percent of the bytes, rounded down, so a 1000-byte file becomes 600 bytes
    // with its end missing.
    return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() * 6 / 10));
}

Bytes JpegWithUndefinedTable(const Bytes& good) {
    Bytes b = good;
    // precision(1) height(2) width(2) count(1), then per component: id, sampling, table.
    b.at(FrameHeader(b) + 6 + 2) = 3;
    return b;
}

Bytes JpegClaimingHugeSize(const Bytes& good) {
    Bytes b = good;
    const std::size_t sof = FrameHeader(b);
    // Height is at payload offset 1 and width at 3, after the one-byte precision.
    Put16Be(b, sof + 1, 60000);
    Put16Be(b, sof + 3, 60000);
    return b;
}

Bytes Png() {
    QImage image(75, 136, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(data.begin(), data.end());
}

Bytes ClipWithCodec(const Bytes& good, const char fourcc[4]) {
    Bytes b = good;
    // +8 skips the chunk id and its four-byte size.
    const std::size_t strh = Find(b, "strh") + 8;  // fccType, then fccHandler
    const std::size_t strf = Find(b, "strf") + 8;  // BITMAPINFOHEADER; biCompression at 16
    std::copy_n(fourcc, 4, b.begin() + static_cast<std::ptrdiff_t>(strh + 4));
    std::copy_n(fourcc, 4, b.begin() + static_cast<std::ptrdiff_t>(strf + 16));
    return b;
}

Bytes ClipClaimingHugeSize(const Bytes& good) {
    Bytes b = good;
    const std::size_t avih = Find(b, "avih") + 8;  // dwWidth at 32, dwHeight at 36
    const std::size_t strf = Find(b, "strf") + 8;  // biWidth at 4, biHeight at 8
    // The main header and the stream format both claim the same size, so neither one contradicts
    // the other.
    for (std::size_t at : {avih + 32, avih + 36, strf + 4, strf + 8}) Put32Le(b, at, 100000);
    return b;
}

}  // namespace ovlanta::robust
