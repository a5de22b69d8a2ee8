#pragma once
// JPEG decoding through the libjpeg API, without Qt, so the fuzzers and the
// deck checker share it. libjpeg errors come back as a message, never exit().
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ovlanta {

// Pictures larger than this in either direction are refused before decoding.
inline constexpr unsigned kMaxPictureSide = 8192;
// Card pictures are 75 x 136 and 150 x 272 (300 x 544 as "@2x" twins). A
// decoded picture costs 4 bytes a pixel in the window; 23 controls at this
// size stay within the program's memory budget, so larger ones are refused.
inline constexpr std::uint64_t kMaxPicturePixels = 1024 * 1024;
// Real progressive pictures have about ten scans; each scan is a pass over
// every block, so a file of thousands of tiny scans would take minutes.
inline constexpr int kMaxPictureScans = 64;

struct DecodedPicture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3, rows top to bottom
};

// Decodes greyscale, YCbCr/RGB and CMYK/YCCK (Adobe inverted) JPEGs to RGB.
// False with a reason in error on any fault (not a JPEG, truncated, corrupt);
// a picture over the limits above is refused with a reason saying "too large".
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedPicture& out,
                std::string& error);

}  // namespace ovlanta
