// AVI parsing and frame decoding of arbitrary bytes: every accepted clip has
// frames of exactly width * height pixels and no more frames than asked for.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "deckformat/decode_limits.h"
#include "media/avi_reader.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_avi: %s\n", what);
    std::abort();
}

constexpr unsigned kMaxFrames = 4;  // what the candle control plays

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ovlanta::AviClip clip;
    std::string error;
    if (ovlanta::ReadAvi(data, size, kMaxFrames, clip, error, ovlanta::kDeckClipLimits)) {
        if (clip.width == 0 || clip.height == 0) Fail("clip without a frame size accepted");
        if (clip.frames.empty()) Fail("clip without frames accepted");
        if (clip.frames.size() > kMaxFrames) Fail("more frames decoded than asked for");
        if (clip.frames.size() > clip.totalFrames) Fail("more frames decoded than the clip holds");
        const std::size_t pixels = std::size_t{clip.width} * clip.height;
        for (const ovlanta::AviFrame& frame : clip.frames)
            if (frame.argb.size() != pixels) Fail("frame size differs from width * height");
    } else if (error.empty()) {
        Fail("failure without a reason");
    }
    return 0;
}
