#pragma once
// The deck's limits (deck_limits.h) in the form the decoders below the deck
// library take them: every caller decoding a deck's file passes these.
#include "deckformat/deck_limits.h"
#include "media/avi_reader.h"
#include "media/jpeg_decode.h"

namespace ovlanta {

inline constexpr JpegLimits kDeckPictureLimits{kMaxPictureSide, kMaxPicturePixels, kMaxPictureScans,
                                               kMaxPictureScanPixels, kMaxPictureDecoderBytes};

inline constexpr AviLimits kDeckClipLimits{kMaxClipSide, kMaxClipDecodedPixels,
                                           kMinClipFrameMicroseconds, kMaxClipFrameMicroseconds,
                                           kMaxDeckFileBytes};

}  // namespace ovlanta
