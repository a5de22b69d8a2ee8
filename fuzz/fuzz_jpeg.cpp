// JPEG decoding of arbitrary bytes: never a crash, never an exit from libjpeg,
// and a decoded picture is always within the size limit and fully filled.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "deckformat/decode_limits.h"
#include "media/jpeg_decode.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_jpeg: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ovlanta::DecodedPicture picture;
    std::string error;
    if (ovlanta::DecodeJpeg(data, size, picture, error, ovlanta::kDeckPictureLimits)) {
        if (picture.width == 0 || picture.height == 0) Fail("empty picture decoded");
        if (picture.width > ovlanta::kMaxPictureSide || picture.height > ovlanta::kMaxPictureSide)
            Fail("picture over the size limit decoded");
        if (picture.rgb.size() != std::size_t{picture.width} * picture.height * 3)
            Fail("pixel buffer does not match the picture size");
    } else if (error.empty()) {
        Fail("failure without a reason");
    }
    return 0;
}
