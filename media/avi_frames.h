#pragma once
// Frame decoding for the AVI reader: DIB pixel formats and RLE. Included only
// by avi_reader.cpp (kept header-only so the reader stays one translation unit).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovlanta::avi {

inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiRle8 = 1;
inline constexpr std::uint32_t kBiRle4 = 2;

struct FrameFormat {
    unsigned width = 0;
    unsigned height = 0;
    bool topDown = false;
    unsigned bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::array<std::uint32_t, 256> palette{};  // 0xFFRRGGBB
};

namespace detail {

inline std::uint32_t Opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xFF000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

inline std::uint8_t Expand5(unsigned v) {
    return static_cast<std::uint8_t>((v << 3) | (v >> 2));
}

// Row y counted from the first row stored in the data.
inline std::size_t CanvasRow(const FrameFormat& f, std::size_t y) {
    return f.topDown ? y : f.height - 1 - y;
}

inline bool DecodeUncompressed(const FrameFormat& f, const std::uint8_t* data, std::size_t size,
                               std::vector<std::uint32_t>& canvas) {
    const std::size_t rowBits = static_cast<std::size_t>(f.width) * f.bitCount;
    const std::size_t stride = (rowBits + 31) / 32 * 4;
    const std::size_t rowBytes = (rowBits + 7) / 8;
    // The last row's padding may be missing; the pixels may not.
    if (size < stride * (f.height - 1) + rowBytes) return false;
    for (std::size_t y = 0; y < f.height; ++y) {
        const std::uint8_t* row = data + y * stride;
        std::uint32_t* out = canvas.data() + CanvasRow(f, y) * f.width;
        for (std::size_t x = 0; x < f.width; ++x) {
            switch (f.bitCount) {
                case 1:
                    out[x] = f.palette[(row[x / 8] >> (7 - x % 8)) & 1];
                    break;
                case 4:
                    out[x] = f.palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F];
                    break;
                case 8:
                    out[x] = f.palette[row[x]];
                    break;
                case 16: {
                    const unsigned v = row[2 * x] | (unsigned{row[2 * x + 1]} << 8);
                    out[x] =
                        Opaque(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
                    break;
                }
                case 24:
                    out[x] = Opaque(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                    break;
                default:  // 32
                    out[x] = Opaque(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
                    break;
            }
        }
    }
    return true;
}

// RLE8 and RLE4 as in Windows DIBs. Pixels that would land outside the frame
// are dropped; every step consumes input, so the loop always ends.
inline void DecodeRle(const FrameFormat& f, bool four, const std::uint8_t* data, std::size_t size,
                      std::vector<std::uint32_t>& canvas) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    auto put = [&](unsigned index) {
        if (x < f.width && y < f.height)
            canvas[CanvasRow(f, static_cast<std::size_t>(y)) * f.width + x] = f.palette[index];
        ++x;
    };
    std::size_t pos = 0;
    while (pos + 2 <= size && y < f.height) {
        const unsigned count = data[pos];
        const unsigned value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count && x < f.width; ++i)
                put(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return;
        } else if (value == 2) {  // delta
            if (pos + 2 > size) return;
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
        } else {  // absolute run of `value` pixels, padded to a word
            std::size_t bytes = four ? (value + 1) / 2 : value;
            const std::size_t padded = bytes + (bytes % 2);
            if (pos + bytes > size) return;
            for (unsigned i = 0; i < value && x < f.width; ++i) {
                const std::uint8_t b = data[pos + (four ? i / 2 : i)];
                put(four ? (i % 2 ? b & 0x0F : b >> 4) : b);
            }
            pos += padded;
        }
    }
}

}  // namespace detail

// Whether the format is one DecodeFrame understands.
inline bool Supported(const FrameFormat& f) {
    switch (f.compression) {
        case kBiRgb:
            return f.bitCount == 1 || f.bitCount == 4 || f.bitCount == 8 || f.bitCount == 16 ||
                   f.bitCount == 24 || f.bitCount == 32;
        case kBiRle8:
            return f.bitCount == 8;
        case kBiRle4:
            return f.bitCount == 4;
        default:
            return false;
    }
}

// Decodes one frame's data onto canvas (width * height ARGB, rows top to
// bottom). RLE frames only change what they encode, so the canvas must hold
// the previous frame. False when the data is too short for an uncompressed frame.
inline bool DecodeFrame(const FrameFormat& f, const std::uint8_t* data, std::size_t size,
                        std::vector<std::uint32_t>& canvas) {
    if (f.compression == kBiRgb) return detail::DecodeUncompressed(f, data, size, canvas);
    detail::DecodeRle(f, f.compression == kBiRle4, data, size, canvas);
    return true;
}

}  // namespace ovlanta::avi
