#pragma once
// Broken versions of good deck files: each is what a damaged or wrongly
// made file on a user's disk looks like.
#include <cstdint>
#include <vector>

namespace ovlanta::robust {

using Bytes = std::vector<std::uint8_t>;

Bytes Truncated(const Bytes& good);
// A real JPEG whose frame header names a quantisation table that was never defined.
Bytes JpegWithUndefinedTable(const Bytes& good);
// A real JPEG whose frame header claims 60000 x 60000 pixels.
Bytes JpegClaimingHugeSize(const Bytes& good);
// A small PNG picture.
Bytes Png();

// A clip whose stream is declared as Motion JPEG.
Bytes ClipWithCodec(const Bytes& good, const char fourcc[4]);
// A clip whose headers claim 100000 x 100000 pixels.
Bytes ClipClaimingHugeSize(const Bytes& good);

}  // namespace ovlanta::robust
