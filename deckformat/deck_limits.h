#pragma once
// Every limit a deck's files must keep, in one place: the README's table of
// data files points here. They are tied to what a card or the candle can
// show, so that no file within them freezes the window or fills the memory.
// Only constants: decode_limits.h hands them to the decoders below the deck
// library, which do not include this.
#include <cstddef>
#include <cstdint>

namespace ovlanta {

// Any file read whole (a picture, the clip) is at most this large.
inline constexpr std::size_t kMaxDeckFileBytes = 64L * 1024 * 1024;

// Pictures. Card pictures are 75 x 136 and 150 x 272 (300 x 544 as "@2x"
// twins). No control shows more than the large twin; a picture may have twice
// its width and height (600 x 1088) and no more pixels. A decoded picture
// costs 4 bytes a pixel in the window; 23 controls at this size stay within
// the program's memory budget.
inline constexpr std::uint64_t kMaxPicturePixels = 600 * 1088;
// Refused before the pixel count is even worked out.
inline constexpr unsigned kMaxPictureSide = 8192;
// Real progressive pictures have about ten scans; each scan is a pass over
// every block, so a file of thousands of tiny scans would take minutes.
inline constexpr int kMaxPictureScans = 64;
// Each scan is a pass over every pixel, so the scans a picture may have shrink
// as it grows: at the pixel limit sixteen (more than real pictures use), so
// that 22 distinct faces still decode in a fraction of a second.
inline constexpr std::uint64_t kMaxPictureScanPixels = 16 * kMaxPicturePixels;
// What libjpeg may allocate for one picture (a progressive one keeps all its
// coefficients).
inline constexpr long kMaxPictureDecoderBytes = 256L * 1024 * 1024;

// Interpretation texts. Far above any real interpretation (a few kilobytes),
// and low enough that 22 such entries stay quick to show and small in
// memory. Bytes count up to the end of what is read, lines up to byte 26.
inline constexpr std::size_t kMaxTextBytes = 256 * 1024;
inline constexpr std::size_t kMaxTextLines = 4096;

// The candle clip. The candle is about 53 x 70 on the window: frames may be
// up to 256 on either side (more than twice that, for a device pixel ratio
// of 2), and all decoded frames together hold no more pixels than sixteen
// such frames (4 MB; the window plays four).
inline constexpr unsigned kMaxClipSide = 256;
inline constexpr std::uint64_t kMaxClipDecodedPixels = 16 * 256 * 256;
// The shortest frame interval shown: one frame of a 60 Hz screen. A clip
// asking for less is played at this pace.
inline constexpr std::uint32_t kMinClipFrameMicroseconds = 16000;
// Longer than this (or none at all) counts as a header that says nothing.
inline constexpr std::uint32_t kMaxClipFrameMicroseconds = 10000000;

}  // namespace ovlanta
