#pragma once
// Writes small 8-bit paletted AVI clips (uncompressed or RLE8), for the
// sample deck's candle and for test fixtures.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ovlanta {

struct PalettedClip {
    unsigned width = 0;
    unsigned height = 0;
    std::uint32_t microSecPerFrame = 100000;
    std::array<std::uint32_t, 256> palette{};       // 0x00RRGGBB
    std::vector<std::vector<std::uint8_t>> frames;  // width * height indices, rows top to bottom
    bool rle8 = false;
    bool withIndex = true;  // write idx1
};

// The whole RIFF AVI file as bytes.
std::vector<std::uint8_t> EncodeAvi(const PalettedClip& clip);
bool WriteAviFile(const std::string& path, const PalettedClip& clip);

}  // namespace ovlanta
