#pragma once
// The candle clip: a small flickering flame over a candle, 8-bit paletted.
#include "tools/avi_writer.h"

namespace ovlanta::deck {

inline constexpr unsigned kCandleWidth = 53;
inline constexpr unsigned kCandleHeight = 70;
inline constexpr unsigned kCandleFrames = 8;

// Palette index 0 is the key colour that the player leaves transparent; it
// fills every pixel outside the candle, the top-left one included.
inline constexpr std::uint32_t kCandleKeyColour = 0x00FF00FF;

PalettedClip MakeCandleClip();

}  // namespace ovlanta::deck
