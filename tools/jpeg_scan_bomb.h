#pragma once
// A valid progressive greyscale JPEG made to cost its decoder: one DC scan
// and then `acScans` AC scans that each code every block as one end-of-block
// run. Tiny on disk, it makes a decoder pass over all blocks once per scan.
#include <cstdint>
#include <vector>

namespace ovlanta {

std::vector<std::uint8_t> JpegScanBomb(unsigned width, unsigned height, unsigned acScans);

}  // namespace ovlanta
