/*
 * Checks that the AVI reader turns each supported pixel layout into the expected ARGB pixels, rows
 * top to bottom, and that it takes each frame's duration from the headers or a default. Cases
 * builds hand-made clips through Clip and BuildAvi: one 3 x 2 picture in 24, 16 and 32-bit
 * layouts, bottom-up and top-down, plus paletted 8-bit, RLE4 and RLE8 streams. AviFormat decodes
 * each file and compares every pixel. AviTiming varies the main header's microseconds per frame
 * and the stream's scale and rate.
 */
#include <gtest/gtest.h>

#include "deckformat/decode_limits.h"
#include "media/avi_reader.h"
#include "tests/media/riff_builder.h"

namespace ovlanta {
namespace {

using test::BuildAvi;
using test::HandClip;

// Opaque ARGB colours for the expected pixels, since decoded pixels carry full alpha.
constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF,
                        K = 0xFF000000;
// A five-entry RGB palette given to every clip of 8 bits or fewer: index 0 is black, 1 to 3 are
// red, green and blue, and 4 is white.
constexpr std::uint32_t kPalette[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

struct FormatCase {
    const char* name;
    HandClip clip;
    std::vector<std::vector<std::uint32_t>> expected;  // per frame, rows top to bottom
};
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds a clip of the given size, bit depth and compression from raw frame chunks, and attaches
// kPalette when the depth is 8 bits or less.
HandClip Clip(int w, int h, std::uint16_t bits, std::uint32_t compression,
              std::vector<std::vector<std::uint8_t>> frames) {
    HandClip c;
    c.width = w;
    c.height = h;
    c.bitCount = bits;
    c.compression = compression;
    c.frames = std::move(frames);
    if (bits <= 8) c.palette.assign(std::begin(kPalette), std::end(kPalette));
    return c;
}

std::vector<FormatCase> Cases() {
    // The same 3 x 2 picture in each true-colour layout: top row red, green,
    // blue; bottom row white, black and a mixed colour.
    const std::vector<std::uint8_t> top24 = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0};
    // 24-bit pixels are stored blue, green, red, and each row is padded from 9 bytes to 12; the
    // stored 150, 100, 50 reads back as 0xFF326496.
    const std::vector<std::uint8_t> bottom24 = {255, 255, 255, 0, 0, 0, 150, 100, 50, 0, 0, 0};
    auto join = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::uint32_t> picture = {R, G, B, W, K, 0xFF326496};
    // 0x1992 is 5-bit red 6, green 12, blue 18, widened to 8 bits by repeating the top bits.
    const std::vector<std::uint8_t> top16 = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0};
    // Pixels are little-endian 16-bit 5-5-5 values: 0x7C00 is full red, 0x03E0 full green, 0x001F
    // full blue and 0x7FFF white. Two pad bytes round each 6-byte row to 8. Red 6 widens to 6 << 3
    // | 6 >> 2 = 49, which is 0x31.
    const std::vector<std::uint8_t> bottom16 = {0xFF, 0x7F, 0x00, 0x00, 0x92, 0x19, 0, 0};
    const std::vector<std::uint32_t> picture16 = {R, G, B, W, K, 0xFF316394};
    // 32-bit pixels take four bytes each, in blue, green, red and an unused byte, so the rows need
    // no padding.
    const std::vector<std::uint8_t> top32 = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
    const std::vector<std::uint8_t> bottom32 = {255, 255, 255, 0, 0, 0, 0, 0, 150, 100, 50, 0};

    // RLE4, 5 x 3, bottom-up: an alternating run, an absolute run of five with
    // a pad byte, a delta, then a second frame that changes one pixel only.
    const std::vector<std::uint8_t> rle4a = {0x05, 0x12, 0x00, 0x00, 0x00, 0x05, 0x34,
                                             0x12, 0x30, 0x00, 0x00, 0x00, 0x00, 0x02,
                                             0x03, 0x00, 0x02, 0x44, 0x00, 0x01};
    const std::vector<std::uint8_t> rle4b = {0x00, 0x02, 0x01, 0x01, 0x01, 0x20, 0x00, 0x01};
    // RLE8, 4 x 2: absolute run of three with a pad byte, a run, end of line, end of bitmap.
    const std::vector<std::uint8_t> rle8 = {0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x01,
                                            0x01, 0x00, 0x00, 0x04, 0x02, 0x00, 0x01};
    // RLE8 runs longer than the 2 x 2 frame is wide, then a delta below it:
    // what falls outside is dropped.
    const std::vector<std::uint8_t> rleOutside = {0x05, 0x01, 0x00, 0x00, 0x03, 0x02, 0x00,
                                                  0x02, 0x00, 0x05, 0x03, 0x03, 0x00, 0x01};

    // A negative height marks a top-down frame, so this clip stores the top row first.
    HandClip topDown = Clip(3, -2, 24, 0, {join(top24, bottom24)});
    // This RLE8 frame is stored as a compressed '00dc' chunk inside a rec list, which the reader
    // must look into.
    HandClip rec = Clip(4, 2, 8, 1, {rle8});
    rec.frameId = "00dc";
    rec.recList = true;
    // Paletted8's rows are padded from 3 bytes to 4, and its first stored row, 4 0 3, is the
    // bottom one: white, black, blue. An index beyond the five palette entries reads as black.
    return {
        {"Rgb24BottomUp", Clip(3, 2, 24, 0, {join(bottom24, top24)}), {picture}},
        {"Rgb24TopDown", topDown, {picture}},
        {"Rgb16", Clip(3, 2, 16, 0, {join(bottom16, top16)}), {picture16}},
        {"Rgb32", Clip(3, 2, 32, 0, {join(bottom32, top32)}), {picture}},
        {"Paletted8", Clip(3, 2, 8, 0, {{4, 0, 3, 0, 1, 2, 1, 0}}), {{R, G, R, W, K, B}}},
        {"Paletted8IndexBeyondPalette", Clip(2, 1, 8, 0, {{200, 1, 0, 0}}), {{K, R}}},
        {"Rle4WithDeltaFrame",
         Clip(5, 3, 4, 2, {rle4a, rle4b}),
         {{K, K, K, W, W, B, W, R, G, B, R, G, R, G, R},
          {K, K, K, W, W, B, G, R, G, B, R, G, R, G, R}}},
        {"Rle8InRecList", rec, {{G, G, G, G, R, G, B, R}}},
        {"Rle8ClippedAtTheEdges", Clip(2, 2, 8, 1, {rleOutside}), {{G, G, R, R}}},
    };
}

class AviFormat : public ::testing::TestWithParam<FormatCase> {};

// Decodes each built file and compares the size, the frame count and every pixel of every frame
// with the expected rows.
TEST_P(AviFormat, DecodesToTheExpectedPixels) {
    const FormatCase& c = GetParam();
    const std::vector<std::uint8_t> file = BuildAvi(c.clip);
    AviClip clip;
    std::string error;
    ASSERT_TRUE(ReadAvi(file.data(), file.size(), 4, clip, error, kDeckClipLimits)) << error;
    EXPECT_EQ(clip.width, static_cast<unsigned>(c.clip.width));
    EXPECT_EQ(clip.height, static_cast<unsigned>(std::abs(c.clip.height)));
    ASSERT_EQ(clip.frames.size(), c.expected.size());
    for (std::size_t f = 0; f < c.expected.size(); ++f) {
        ASSERT_EQ(clip.frames[f].argb.size(), c.expected[f].size());
        for (std::size_t i = 0; i < c.expected[f].size(); ++i)
            EXPECT_EQ(clip.frames[f].argb[i], c.expected[f][i])
                << std::hex << "frame " << f << " pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, AviFormat, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// mainHeader is the main header's microseconds per frame, and scale and rate come from the stream
// header; expected is the duration the reader must report.
struct TimingCase {
    const char* name;
    std::uint32_t mainHeader, scale, rate, expected;
};
void PrintTo(const TimingCase& c, std::ostream* os) {
    *os << c.name;
}

class AviTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(AviTiming, FrameDurationComesFromHeadersOrDefault) {
    const TimingCase& c = GetParam();
    HandClip h = Clip(1, 1, 24, 0, {{1, 2, 3, 0}});
    h.microSecPerFrame = c.mainHeader;
    h.scale = c.scale;
    h.rate = c.rate;
    const auto file = BuildAvi(h);
    AviClip clip;
    std::string error;
    ASSERT_TRUE(ReadAvi(file.data(), file.size(), 4, clip, error, kDeckClipLimits)) << error;
    EXPECT_EQ(clip.microSecPerFrame, c.expected);
}

// With no main-header value, the duration is scale / rate seconds: 1 / 20 gives 50000
// microseconds, and 100 / 1500 gives 66666 after truncation. Results under 16000 are raised to
// 16000, and zero or absurd values give the 100000 default.
INSTANTIATE_TEST_SUITE_P(
    Headers, AviTiming,
    ::testing::Values(TimingCase{"MainHeader", 125000, 1, 20, 125000},
                      TimingCase{"StreamRateWhenMainIsZero", 0, 1, 20, 50000},
                      TimingCase{"StreamScaleAndRate", 0, 100, 1500, 66666},
                      TimingCase{"DefaultWhenBothZero", 0, 0, 0, 100000},
                      TimingCase{"FasterThanAScreenIsRaised", 1000, 1, 20, 16000},
                      TimingCase{"RaisedFromTheStreamRate", 0, 1, 1000, 16000},
                      TimingCase{"DefaultWhenAbsurd", 0xFFFFFFFFu, 1, 0, 100000},
                      TimingCase{"DefaultWhenRateAbsurd", 0, 0xFFFFFFFFu, 1, 100000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ovlanta
