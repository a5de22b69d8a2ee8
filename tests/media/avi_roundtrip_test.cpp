/*
 * Encodes paletted clips with the writer, plain or RLE8 and with or without an index, reads them
 * back, and checks the size, the timing, the frame counts and every pixel against its palette
 * colour. Pattern gives each row a long run, noise or short runs, so the RLE coder meets each kind
 * of input. The cases vary odd widths, rows wider than one run, a single pixel, and a frame cap
 * below or above the clip's length. Two further tests check that RLE shrinks flat frames and that
 * WriteAviFile makes a file ReadAviFile opens.
 */
#include <gtest/gtest.h>

#include "deckformat/decode_limits.h"
#include "media/avi_reader.h"
#include "tools/avi_writer.h"

namespace ovlanta {
namespace {

// Indices with long runs, short runs and noise, different in every frame.
std::vector<std::uint8_t> Pattern(unsigned w, unsigned h, unsigned frame) {
    std::vector<std::uint8_t> px(std::size_t{w} * h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            std::uint8_t v;
            // Rows cycle through three kinds by y % 3, and frame shifts each kind so that
            // consecutive frames differ.
            if (y % 3 == 0)
                v = static_cast<std::uint8_t>(frame + 1);  // one long run
            else if (y % 3 == 1)
                v = static_cast<std::uint8_t>((x * 37 + y * 11 + frame * 5) % 251);  // literals
            else
                v = static_cast<std::uint8_t>((x / 3 + frame) % 4 + 10);  // runs of three
            px[std::size_t{y} * w + x] = v;
        }
    return px;
}

// Gives 256 varied colours masked to 24 bits; the test expects the reader to add full alpha to
// each.
std::array<std::uint32_t, 256> Palette() {
    std::array<std::uint32_t, 256> p{};
    for (unsigned i = 0; i < 256; ++i) p[i] = (i * 0x010203u * 7 + 0x123456u) & 0xFFFFFFu;
    return p;
}

// frames is how many frames the clip holds, and maxFrames is the cap passed to the reader.
struct RoundTrip {
    const char* name;
    unsigned width, height, frames, maxFrames;
    bool rle8, withIndex;
};
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

class AviRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(AviRoundTrip, FramesComeBackPixelForPixel) {
    const RoundTrip& c = GetParam();
    PalettedClip clip;
    clip.width = c.width;
    clip.height = c.height;
    clip.microSecPerFrame = 66666;
    clip.palette = Palette();
    clip.rle8 = c.rle8;
    clip.withIndex = c.withIndex;
    for (unsigned f = 0; f < c.frames; ++f) clip.frames.push_back(Pattern(c.width, c.height, f));
    const std::vector<std::uint8_t> file = EncodeAvi(clip);

    AviClip read;
    std::string error;
    ASSERT_TRUE(ReadAvi(file.data(), file.size(), c.maxFrames, read, error, kDeckClipLimits))
        << error;
    EXPECT_EQ(read.width, c.width);
    EXPECT_EQ(read.height, c.height);
    EXPECT_EQ(read.microSecPerFrame, 66666u);
    // totalFrames counts every frame in the file even when fewer are decoded: seven frames read
    // with a cap of four report 7 here but decode only 4.
    EXPECT_EQ(read.totalFrames, c.frames);
    ASSERT_EQ(read.frames.size(), std::min(c.frames, c.maxFrames));
    for (std::size_t f = 0; f < read.frames.size(); ++f) {
        ASSERT_EQ(read.frames[f].argb.size(), std::size_t{c.width} * c.height);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < read.frames[f].argb.size(); ++i) {
            const std::uint32_t want = 0xFF000000u | clip.palette[clip.frames[f][i]];
            // Only a frame's first wrong pixel is reported, with its x and y; the rest are only
            // counted.
            if (read.frames[f].argb[i] != want && wrong++ == 0)
                ADD_FAILURE() << "frame " << f << " first wrong pixel at x " << i % c.width << " y "
                              << i / c.width;
        }
        EXPECT_EQ(wrong, 0u) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clips, AviRoundTrip,
    ::testing::Values(RoundTrip{"PlainOneFrame", 5, 3, 1, 4, false, true},
                      RoundTrip{"PlainFourFramesOddWidth", 53, 70, 4, 4, false, true},
                      RoundTrip{"PlainNoIndex", 7, 5, 4, 4, false, false},
                      RoundTrip{"PlainSevenFramesReadFour", 9, 4, 7, 4, false, true},
                      RoundTrip{"RleOneFrame", 5, 3, 1, 4, true, true},
                      RoundTrip{"RleFourFramesOddWidth", 53, 70, 4, 4, true, true},
                      RoundTrip{"RleNoIndex", 7, 5, 4, 4, true, false},
                      RoundTrip{"RleSevenFramesReadFour", 9, 4, 7, 4, true, false},
                      // A run covers at most 255 pixels; rows are at most 256 wide.
                      RoundTrip{"RleRowsLongerThanOneRun", 256, 6, 2, 4, true, true},
                      RoundTrip{"RleOnePixel", 1, 1, 2, 4, true, true},
                      RoundTrip{"PlainReadAllFrames", 3, 2, 7, 100, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Four flat 53 x 70 frames of one index: RLE must save more than 60 of each frame's 70 rows of
// bytes against the plain file.
TEST(AviWriter, RleIsSmallerThanPlainForFlatFrames) {
    PalettedClip clip;
    clip.width = 53;
    clip.height = 70;
    clip.frames.assign(4, std::vector<std::uint8_t>(53 * 70, 9));
    const std::size_t plain = EncodeAvi(clip).size();
    clip.rle8 = true;
    const std::size_t rle = EncodeAvi(clip).size();
    EXPECT_LT(rle + 4 * 53 * 60, plain);
}

TEST(AviWriter, WritesAFileTheReaderOpens) {
    PalettedClip clip;
    clip.width = 4;
    clip.height = 2;
    // Entry 3 is pure green and every pixel uses index 3, so pixel 5 must read back as opaque
    // green.
    clip.palette[3] = 0x00FF00;
    clip.frames.push_back(std::vector<std::uint8_t>(8, 3));
    const std::string path = ::testing::TempDir() + "writer_test.avi";
    ASSERT_TRUE(WriteAviFile(path, clip));
    AviClip read;
    std::string error;
    ASSERT_TRUE(ReadAviFile(path, 4, read, error, kDeckClipLimits)) << error;
    ASSERT_EQ(read.frames.size(), 1u);
    EXPECT_EQ(read.frames[0].argb[5], 0xFF00FF00u);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace ovlanta
