#pragma once
// A small AVI reader for the candle clip: RIFF AVI with avih, strh, strf,
// movi and idx1 (when present); uncompressed 8-bit paletted, 16, 24 and 32-bit
// frames, RLE8 and RLE4. Every size and offset is checked; no Qt.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ovlanta {

struct AviFrame {
    std::vector<std::uint32_t> argb;  // width * height, 0xAARRGGBB, rows top to bottom
};

struct AviClip {
    unsigned width = 0;
    unsigned height = 0;
    std::uint32_t microSecPerFrame = 0;  // from avih (or strh rate/scale when avih has 0)
    std::uint32_t totalFrames = 0;       // frames the file holds
    std::vector<AviFrame> frames;        // the decoded frames, at most maxFrames
};

// What a clip may ask for; the caller's own limits (the deck's are in
// deckformat/decode_limits.h).
struct AviLimits {
    unsigned maxSide = 0;                    // frame width and height
    std::uint64_t maxDecodedPixels = 0;      // of all decoded frames together
    std::uint32_t minFrameMicroseconds = 0;  // a faster clip is played at this pace
    std::uint32_t maxFrameMicroseconds =
        0;                         // longer (or none) says nothing: the next header is asked
    std::size_t maxFileBytes = 0;  // ReadAviFile refuses larger files
    bool operator==(const AviLimits&) const = default;
};

// Parses an AVI held in memory and decodes its first maxFrames frames.
// False with a reason in error when the clip cannot be played.
bool ReadAvi(const std::uint8_t* data, std::size_t size, unsigned maxFrames, AviClip& clip,
             std::string& error, const AviLimits& limits);

// Reads the file (refusing files over limits.maxFileBytes) and parses it.
bool ReadAviFile(const std::string& path, unsigned maxFrames, AviClip& clip, std::string& error,
                 const AviLimits& limits);

}  // namespace ovlanta
