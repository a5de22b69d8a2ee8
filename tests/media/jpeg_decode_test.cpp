/*
 * Checks DecodeJpeg against pictures made on the fly by the test encoder. It covers solid colours
 * in RGB, grey and CMYK, a half-white picture for pixel order, damaged or oversized files that
 * must be refused with a reason, and scan bombs at and just past both the deck's limits and a
 * caller's own. Each test builds bytes, calls DecodeJpeg with a DecodedPicture and an error
 * string, then checks the result, the size and either the colour within a tolerance or the error
 * text. A refusal must leave the picture empty and come back within a second.
 */
#include "media/jpeg_decode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "deckformat/decode_limits.h"
#include "tools/jpeg_encode.h"
#include "tools/jpeg_scan_bomb.h"

namespace ovlanta {
namespace {

struct Rgb {
    // Signed ints, so differences against decoded bytes can go negative before std::abs.
    int r, g, b;
};

// A picture of one colour in the given colour model.
std::vector<std::uint8_t> Solid(unsigned w, unsigned h, JpegColor color,
                                std::vector<std::uint8_t> pixel) {
    std::vector<std::uint8_t> px;
    // std::size_t{w} widens before multiplying, so w * h cannot wrap in unsigned arithmetic; the
    // one pixel is repeated once per pixel.
    for (std::size_t i = 0; i < std::size_t{w} * h; ++i)
        px.insert(px.end(), pixel.begin(), pixel.end());
    return EncodeJpeg(px, w, h, color);
}

void ExpectColour(const DecodedPicture& p, Rgb want, int tolerance) {
    // Three bytes per pixel whatever the source colour model: grey and CMYK come back as RGB.
    ASSERT_EQ(p.rgb.size(), std::size_t{p.width} * p.height * 3);
    int worst = 0;
    for (std::size_t i = 0; i < p.rgb.size(); i += 3) {
        // Keeps the largest difference of any channel of any pixel, so one bad pixel fails the
        // whole picture.
        worst = std::max({worst, std::abs(p.rgb[i] - want.r), std::abs(p.rgb[i + 1] - want.g),
                          std::abs(p.rgb[i + 2] - want.b)});
    }
    EXPECT_LE(worst, tolerance);
}

// pixel holds one pixel's channel bytes in the given model (1 for grey, 3 for RGB, 4 for CMYK);
// expected is the RGB the decoder should give.
struct GoodCase {
    const char* name;
    unsigned width, height;
    JpegColor color;
    std::vector<std::uint8_t> pixel;
    Rgb expected;
};
// Lets gtest print the case name instead of dumping its bytes.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name;
}

class GoodJpeg : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodJpeg, DecodesToSizeAndColour) {
    const GoodCase& c = GetParam();
    const std::vector<std::uint8_t> file = Solid(c.width, c.height, c.color, c.pixel);
    ASSERT_FALSE(file.empty());
    DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(file.data(), file.size(), picture, error, kDeckPictureLimits)) << error;
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    // Tolerance 8 absorbs lossy rounding; in CmykBlueWithBlack black 128 of 255 leaves blue at 255
    // - 128 = 127.
    ExpectColour(picture, c.expected, 8);
}

// CMYK pixels are given as ink amounts (0 = none); the encoder inverts them Adobe-style.
INSTANTIATE_TEST_SUITE_P(
    Pictures, GoodJpeg,
    ::testing::Values(
        GoodCase{"SmallRed", 75, 136, JpegColor::Rgb, {255, 0, 0}, {255, 0, 0}},
        GoodCase{"LargeBlue", 150, 272, JpegColor::Rgb, {0, 0, 255}, {0, 0, 255}},
        GoodCase{"OnePixelGreen", 1, 1, JpegColor::Rgb, {0, 200, 0}, {0, 200, 0}},
        GoodCase{"SmallGrey", 75, 136, JpegColor::Grey, {128}, {128, 128, 128}},
        GoodCase{"OnePixelGrey", 1, 1, JpegColor::Grey, {30}, {30, 30, 30}},
        GoodCase{"CmykRed", 75, 136, JpegColor::Cmyk, {0, 255, 255, 0}, {255, 0, 0}},
        GoodCase{"CmykBlueWithBlack", 150, 272, JpegColor::Cmyk, {255, 255, 0, 128}, {0, 0, 127}},
        GoodCase{"CmykWhite", 1, 1, JpegColor::Cmyk, {0, 0, 0, 0}, {255, 255, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Jpeg, KeepsPixelPositions) {
    // Left half white, right half black, top to bottom: catches flipped or mirrored output.
    const unsigned w = 32, h = 16;
    std::vector<std::uint8_t> px(w * h * 3, 0);
    for (unsigned y = 0; y < h / 2; ++y)
        for (unsigned x = 0; x < w / 2; ++x)
            for (int c = 0; c < 3; ++c) px[(y * w + x) * 3 + c] = 255;
    const auto file = EncodeJpeg(px, w, h, JpegColor::Rgb, 95);
    DecodedPicture p;
    std::string error;
    ASSERT_TRUE(DecodeJpeg(file.data(), file.size(), p, error, kDeckPictureLimits)) << error;
    // Reads the red channel only; the picture is black or white, so one channel tells which.
    auto at = [&](unsigned x, unsigned y) { return p.rgb[(y * w + x) * 3]; };
    // Samples near the four corners, far from the edges between the halves at x = 16 and y = 8
    // where compression blurs values.
    EXPECT_GT(at(2, 2), 230);
    EXPECT_LT(at(w - 3, 2), 25);
    EXPECT_LT(at(2, h - 3), 25);
    EXPECT_LT(at(w - 3, h - 3), 25);
}

// A small real picture to damage.
std::vector<std::uint8_t> Sample() {
    std::vector<std::uint8_t> px(40 * 24 * 3);
    // Multiplying by 7 and wrapping gives varied bytes, so the scan holds real coded data to
    // damage.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 7);
    return EncodeJpeg(px, 40, 24, JpegColor::Rgb);
}

std::size_t Find(const std::vector<std::uint8_t>& f, std::uint8_t marker) {
    // Returns f.size() when the marker is absent; i + 1 < f.size() keeps the pair read inside the
    // vector.
    for (std::size_t i = 0; i + 1 < f.size(); ++i)
        if (f[i] == 0xFF && f[i + 1] == marker) return i;
    return f.size();
}

// Rewrites the frame size in the SOF0 segment.
std::vector<std::uint8_t> WithSize(std::vector<std::uint8_t> f, unsigned w, unsigned h) {
    // SOF0 holds the marker (2 bytes), length (2) and precision (1), then height at +5 and width
    // at +7, each big-endian.
    const std::size_t sof = Find(f, 0xC0);
    EXPECT_LT(sof, f.size());
    f[sof + 5] = static_cast<std::uint8_t>(h >> 8);
    f[sof + 6] = static_cast<std::uint8_t>(h);
    f[sof + 7] = static_cast<std::uint8_t>(w >> 8);
    f[sof + 8] = static_cast<std::uint8_t>(w);
    return f;
}

std::vector<std::uint8_t> Prefix(const std::vector<std::uint8_t>& f, std::size_t n) {
    // n must not exceed f.size().
    return {f.begin(), f.begin() + static_cast<std::ptrdiff_t>(n)};
}

struct BadCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reasonPart;  // expected in the error text
};
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// Built once when the suite is instantiated, all from the same Sample picture.
std::vector<BadCase> BadCases() {
    const auto good = Sample();
    const std::size_t sos = Find(good, 0xDA);
    // All-ones bits in the scan are not a valid Huffman code.
    auto corrupt = good;
    // Starts past the scan header and stops 40 bytes before the end, so the end marker survives;
    // FF 00 is the stuffed form of a 0xFF data byte, so the decoder reads runs of one bits.
    for (std::size_t i = sos + 20; i + 2 < corrupt.size() - 40; i += 2) {
        corrupt[i] = 0xFF;
        corrupt[i + 1] = 0x00;
    }
    return {
        {"Empty", {}, "not a JPEG"},
        {"Text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a JPEG"},
        {"PngSignature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}, "not a JPEG"},
        {"OnlyStartMarker", Prefix(good, 2), "JPEG"},
        {"CutInHeader", Prefix(good, 100), "JPEG"},
        {"CutAtScanStart", Prefix(good, sos + 14), "JPEG"},
        {"CutInScan", Prefix(good, sos + (good.size() - sos) / 2), "Premature end"},
        {"CutBeforeEnd", Prefix(good, good.size() - 10), "Premature end"},
        {"CorruptScan", corrupt, "Corrupt"},
        {"Huge", WithSize(good, 60000, 60000), "too large: 60000 x 60000"},
        {"WiderThanLimit", WithSize(good, 8193, 24), "too large: 8193 x 24"},
        {"OverPixelLimit", WithSize(good, 1025, 1024), "too large: 1025 x 1024"},
        {"ScanBomb", JpegScanBomb(256, 256, 10000), "too large: more than 64 scans"},
        {"ScanBombOverPixelLimit", JpegScanBomb(8192, 8192, 10000), "too large: 8192 x 8192"},
        {"ZeroWidth", WithSize(good, 0, 24), ""},
    };
}

class BadJpeg : public ::testing::TestWithParam<BadCase> {};

// The empty reason of ZeroWidth matches any text, so that case only needs some error.
TEST_P(BadJpeg, IsRefusedWithAReason) {
    const BadCase& c = GetParam();
    DecodedPicture picture;
    picture.width = 7;  // stale contents must not survive a failure
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(DecodeJpeg(c.bytes.data(), c.bytes.size(), picture, error, kDeckPictureLimits));
    // Bombs and huge sizes must be refused from the header, not after decoding their scans.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
    // A refusal resets width from 7 to 0 and leaves no pixels.
    EXPECT_EQ(picture.width, 0u);
    EXPECT_TRUE(picture.rgb.empty());
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadJpeg, ::testing::ValuesIn(BadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The deck's limits are where the deck says, in numbers worked out by hand:
// 600 x 1088 pixels and 8192 on a side; 64 scans (the DC scan counted) on a
// small picture; scans times pixels at most 16 x 600 x 1088 = 10 444 800, so
// a 512 x 512 picture (262 144 pixels) gets 39 scans and one at the pixel
// limit 16. JpegScanBomb(w, h, n) has n + 1 scans.
TEST(Jpeg, PictureAtTheDeckLimitsDecodes) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool decodes;
    } cases[] = {
        {"largest allowed", Solid(600, 1088, JpegColor::Grey, {77}), true},
        {"one column more", Solid(601, 1088, JpegColor::Grey, {77}), false},
        {"tall at the pixel limit", Solid(80, 8160, JpegColor::Grey, {77}), true},
        {"scans at the limit", JpegScanBomb(64, 64, 63), true},
        {"one scan more", JpegScanBomb(64, 64, 64), false},
        {"512, scans at its limit", JpegScanBomb(512, 512, 38), true},
        {"512, one scan more", JpegScanBomb(512, 512, 39), false},
        {"at the pixel limit, scans at its limit", JpegScanBomb(600, 1088, 15), true},
        {"at the pixel limit, one scan more", JpegScanBomb(600, 1088, 16), false},
    };
    for (const auto& c : cases) {
        DecodedPicture picture;
        std::string error;
        EXPECT_EQ(DecodeJpeg(c.bytes.data(), c.bytes.size(), picture, error, kDeckPictureLimits),
                  c.decodes)
            << c.name << ": " << error;
        // A refusal here must be for size, not for some other fault in the file.
        if (!c.decodes) {
            EXPECT_NE(error.find("too large"), std::string::npos) << c.name;
        }
    }
}

// Limits of the caller's own, nothing like the deck's, are the ones kept:
// 64 on a side, 2048 pixels, 5 scans and 3072 scan pixels (3 scans of 32 x 32).
TEST(Jpeg, KeepsTheLimitsItIsGiven) {
    // Every case below decodes or fails by these limits alone.
    const JpegLimits limits{64, 64 * 32, 5, 3 * 32 * 32, 16L << 20};
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;  // empty when it decodes
    } cases[] = {
        {"at the side and pixel limits", Solid(64, 32, JpegColor::Grey, {77}), ""},
        {"a side over", Solid(65, 16, JpegColor::Grey, {77}), "too large: 65 x 16"},
        {"pixels over", Solid(48, 48, JpegColor::Grey, {77}), "too large: 48 x 48"},
        {"small, scans at the limit", JpegScanBomb(16, 16, 4), ""},
        {"small, one scan more", JpegScanBomb(16, 16, 5), "too large: more than 5 scans"},
        {"32, scans at its limit", JpegScanBomb(32, 32, 2), ""},
        {"32, one scan more", JpegScanBomb(32, 32, 3), "too large: more than 3 scans"},
    };
    for (const auto& c : cases) {
        DecodedPicture picture;
        std::string error;
        // An empty reason marks a case that must decode.
        const bool decodes = *c.reason == '\0';
        EXPECT_EQ(DecodeJpeg(c.bytes.data(), c.bytes.size(), picture, error, limits), decodes)
            << c.name << ": " << error;
        // For decoding cases find("") returns 0, so this check only bites on failures.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(Jpeg, EveryPrefixOfAPictureIsRefused) {
    const auto good = Sample();
    // Every cut from zero bytes up to one short of the whole file must fail.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const auto cut = Prefix(good, n);
        DecodedPicture p;
        std::string error;
        EXPECT_FALSE(DecodeJpeg(cut.data(), cut.size(), p, error, kDeckPictureLimits))
            << "prefix of " << n << " bytes";
    }
    DecodedPicture p;
    std::string error;
    // The full file decodes, so each failure above comes from the cut.
    EXPECT_TRUE(DecodeJpeg(good.data(), good.size(), p, error, kDeckPictureLimits)) << error;
}

}  // namespace
}  // namespace ovlanta
