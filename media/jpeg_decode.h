#pragma once
// JPEG decoding through the libjpeg API, without Qt, so the fuzzers and the
// deck checker share it. libjpeg errors come back as a message, never exit().
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ovlanta {

// Why a picture was not decoded, for callers that word it themselves.
enum class JpegFault {
    None,
    NotJpeg,   // does not start like a JPEG picture
    TooLarge,  // over the picture limits: sides, pixels or progressive scans
    NoMemory,  // libjpeg could not get memory for it
    Damaged,   // cut short, corrupt, or a form this decoder does not take
};

struct DecodedPicture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3, rows top to bottom
};

// What decoding one picture may cost; the caller's own limits (the deck's are
// in deckformat/decode_limits.h).
struct JpegLimits {
    unsigned maxSide = 0;  // width and height, checked before the pixel count
    std::uint64_t maxPixels = 0;
    // Scans of a progressive picture, its DC scan counted. Each scan is a pass
    // over every pixel, so scans times pixels stay under maxScanPixels too.
    int maxScans = 0;
    std::uint64_t maxScanPixels = 0;
    long maxDecoderBytes = 0;  // what libjpeg may allocate
    bool operator==(const JpegLimits&) const = default;
};

// Decodes greyscale, YCbCr/RGB and CMYK/YCCK (Adobe inverted) JPEGs to RGB.
// False with a reason in error on any fault (not a JPEG, truncated, corrupt),
// and its kind in *fault when given; a picture over limits is refused with a
// reason saying "too large".
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedPicture& out, std::string& error,
                const JpegLimits& limits, JpegFault* fault = nullptr);

// The picture's width and height from its header alone, without decoding it:
// false when the header cannot be read.
bool ReadJpegSize(const std::uint8_t* data, std::size_t size, unsigned& width, unsigned& height);

}  // namespace ovlanta
