/*
 * Writes RIFF bytes by hand: Riff appends little-endian values, four-character codes and raw data,
 * and patches each chunk's size when it closes. BuildAvi uses it to wrap a HandClip's settings and
 * frame data in a main header, one video stream header and format, and a movi list. Open and Close
 * must pair in reverse order, as they share one stack of open chunks.
 */
#pragma once
// Builds RIFF/AVI bytes by hand for fixtures the encoder cannot make
// (16/24/32-bit, RLE4, top-down, odd layouts).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ovlanta::test {

class Riff {
  public:
    std::vector<std::uint8_t> bytes;

    Riff& U8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    Riff& U16(std::uint16_t v) {
        // Low byte first, so values are little-endian as RIFF wants.
        return U8(static_cast<std::uint8_t>(v)).U8(static_cast<std::uint8_t>(v >> 8));
    }
    Riff& U32(std::uint32_t v) {
        return U16(static_cast<std::uint16_t>(v)).U16(static_cast<std::uint16_t>(v >> 16));
    }
    Riff& Four(const char* id) {
        bytes.insert(bytes.end(), id, id + 4);
        return *this;
    }
    Riff& Raw(const std::vector<std::uint8_t>& data) {
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    // Opens a chunk (a list when type is given); Close fills in its size.
    Riff& Open(const char* id, const char* type = nullptr) {
        Four(id);
        open_.push_back(bytes.size());
        U32(0);
        if (type) Four(type);
        return *this;
    }
    Riff& Close() {
        const std::size_t at = open_.back();
        open_.pop_back();
        // The size counts every byte after the size field; for a chunk holding 3 data bytes it is
        // 3.
        const auto size = static_cast<std::uint32_t>(bytes.size() - at - 4);
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(size >> (8 * i));
        // Pads to an even length after the size is written, so the pad byte is not counted.
        if (bytes.size() % 2) U8(0);
        return *this;
    }
    Riff& Chunk(const char* id, const std::vector<std::uint8_t>& data) {
        return Open(id).Raw(data).Close();
    }

  private:
    // Offsets of the size fields of chunks still open, innermost last.
    std::vector<std::size_t> open_;
};

struct HandClip {
    int width = 2;
    // A negative height is cast to its two's complement when written, which readers take as
    // top-down.
    int height = 2;  // negative: top-down rows
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t microSecPerFrame = 50000;
    std::uint32_t scale = 1;
    std::uint32_t rate = 20;
    // Written as blue, green, red and a zero byte per entry.
    std::vector<std::uint32_t> palette;             // 0x00RRGGBB
    std::vector<std::vector<std::uint8_t>> frames;  // raw chunk data
    const char* frameId = "00db";
    bool recList = false;  // wrap the frames in LIST 'rec '
};

// A minimal but complete AVI around the given frame data, without idx1.
inline std::vector<std::uint8_t> BuildAvi(const HandClip& c) {
    Riff r;
    r.Open("RIFF", "AVI ").Open("LIST", "hdrl").Open("avih");
    // Main header: frame time, three zero fields, then the frame count.
    r.U32(c.microSecPerFrame).U32(0).U32(0).U32(0).U32(static_cast<std::uint32_t>(c.frames.size()));
    r.U32(0)
        .U32(1)
        .U32(0)
        .U32(static_cast<std::uint32_t>(c.width))
        .U32(static_cast<std::uint32_t>(c.height));
    r.U32(0).U32(0).U32(0).U32(0).Close();
    r.Open("LIST", "strl").Open("strh").Four("vids").U32(0).U32(0).U16(0).U16(0).U32(0);
    r.U32(c.scale).U32(c.rate).U32(0).U32(static_cast<std::uint32_t>(c.frames.size())).U32(0);
    // Closes strh; the all-ones field asks for the default quality.
    r.U32(0xFFFFFFFFu).U32(0).U16(0).U16(0).U16(0).U16(0).Close();
    r.Open("strf")
        .U32(40)
        .U32(static_cast<std::uint32_t>(c.width))
        .U32(static_cast<std::uint32_t>(c.height));
    r.U16(1).U16(c.bitCount).U32(c.compression).U32(0).U32(0).U32(0);
    r.U32(static_cast<std::uint32_t>(c.palette.size())).U32(0);
    for (std::uint32_t rgb : c.palette)
        r.U8(static_cast<std::uint8_t>(rgb))
            .U8(static_cast<std::uint8_t>(rgb >> 8))
            .U8(static_cast<std::uint8_t>(rgb >> 16))
            .U8(0);
    // Closes strf, strl and hdrl, leaving RIFF open for the movi list.
    r.Close().Close().Close();
    r.Open("LIST", "movi");
    if (c.recList) r.Open("LIST", "rec ");
    for (const auto& f : c.frames) r.Chunk(c.frameId, f);
    if (c.recList) r.Close();
    // Closes movi and then RIFF, which fills in the file's total size.
    r.Close().Close();
    return r.bytes;
}

}  // namespace ovlanta::test
