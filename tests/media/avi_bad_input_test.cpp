/*
 * Feeds the AVI reader damaged, truncated, unsupported and hand-altered files, and checks that
 * each one is either refused with a readable reason and an emptied clip or decoded into a
 * consistent clip. Put32 and FindId patch little-endian fields, found by their four-character ids,
 * in files built by BuildAvi or EncodeAvi, so most bad cases differ from a good file in a single
 * field. The BadAvi suite runs the named cases from BadCases. The AviDamage tests sweep every
 * prefix and every overwritten byte, the AviIndex tests corrupt or reorder idx1 entries, and
 * AviFile checks the path-based reader against a missing file, a directory and a FIFO.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "deckformat/deck_limits.h"
#include "deckformat/decode_limits.h"
#include "media/avi_reader.h"
#include "tests/media/riff_builder.h"
#include "tools/avi_writer.h"

namespace ovlanta {
namespace {

using test::BuildAvi;
using test::HandClip;

// Writes v into the four bytes at at, least significant byte first, so 0x10000 becomes 00 00 01
// 00; the caller must keep at + 4 within f.
void Put32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Returns the offset of the first four-byte match of id at or after from. A miss records a test
// failure and returns 0, so the patch that follows lands at the file start instead of being
// skipped silently.
std::size_t FindId(const std::vector<std::uint8_t>& f, const char* id, std::size_t from = 0) {
    for (std::size_t i = from; i + 4 <= f.size(); ++i)
        if (std::memcmp(f.data() + i, id, 4) == 0) return i;
    ADD_FAILURE() << "no " << id;
    return 0;
}

// Builds an uncompressed 24-bit clip of w by h holding the given number of identical grey frames.
// Negative sizes stay in the header, where a negative height means top-down, while the buffers are
// sized from the magnitudes.
HandClip Rgb24(int w, int h, std::size_t frames) {
    HandClip c;
    c.width = w;
    c.height = h;
    // Rows are padded to a multiple of four bytes: width 3 takes 9 bytes, rounded up to 12.
    const std::size_t stride = (static_cast<std::size_t>(std::abs(w)) * 3 + 3) / 4 * 4;
    c.frames.assign(
        frames, std::vector<std::uint8_t>(stride * static_cast<std::size_t>(std::abs(h)), 0x40));
    return c;
}

// A 5 x 3 paletted clip of three frames in which palette entry i is grey level i; only the first
// three pixels and the last one change from frame to frame.
PalettedClip SmallPaletted(bool rle8, bool withIndex) {
    PalettedClip clip;
    clip.width = 5;
    clip.height = 3;
    clip.rle8 = rle8;
    clip.withIndex = withIndex;
    for (unsigned i = 0; i < 256; ++i) clip.palette[i] = i * 0x010101u;
    for (std::uint8_t f = 0; f < 3; ++f)
        clip.frames.push_back({f, f, f, 7, 8, 9, 9, 9, 9, 9, 1, 2, 3, 4, f});
    return clip;
}

// One bad input: the test name, the file bytes, and a piece of text that the reader's error must
// contain.
struct BadCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reasonPart;
};
// Lets gtest print a case by its name instead of dumping its byte vector.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// Collects the bad inputs, grouped as wrong RIFF forms, unsupported codecs or pixel formats, sizes
// outside the limits, and good files patched so that a size or an id is wrong.
std::vector<BadCase> BadCases() {
    std::vector<BadCase> cases;
    auto add = [&](const char* name, std::vector<std::uint8_t> bytes, const char* reason) {
        cases.push_back({name, std::move(bytes), reason});
    };
    add("Empty", {}, "not an AVI");
    add("NotRiff", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "not an AVI");
    add("RiffWave", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not an AVI");
    // A valid RIFF 'AVI ' header with nothing inside passes the form check, so this case fails
    // later, on the missing main header.
    add("HeaderOnly", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "no AVI main header");
    add("ZeroFrames", BuildAvi(Rgb24(2, 2, 0)), "no frames");

    HandClip mjpg = Rgb24(2, 2, 1);
    mjpg.compression = 0x47504A4D;  // 'MJPG'
    add("MotionJpeg", BuildAvi(mjpg), "unsupported compression MJPG");
    HandClip cvid = Rgb24(2, 2, 1);
    cvid.compression = 0x64697663;  // 'cvid'
    add("Cinepak", BuildAvi(cvid), "unsupported compression cvid");
    HandClip twelve = Rgb24(2, 2, 1);
    twelve.bitCount = 12;
    add("TwelveBits", BuildAvi(twelve), "unsupported pixel format");
    HandClip rle8Of24 = Rgb24(2, 2, 1);
    rle8Of24.compression = 1;
    add("RleOfTrueColour", BuildAvi(rle8Of24), "unsupported pixel format");

    // These size cases carry no frames, so the refusal can rest only on the header's dimensions.
    add("HugeWidth", BuildAvi(Rgb24(100000, 2, 0)), "unsupported frame size");
    add("HugeHeightTopDown", BuildAvi(Rgb24(2, -100000, 0)), "unsupported frame size");
    add("NegativeWidth", BuildAvi(Rgb24(-4, 2, 0)), "unsupported frame size");
    add("ZeroHeight", BuildAvi(Rgb24(4, 0, 0)), "unsupported frame size");
    add("WiderThanTheCandleAllows", BuildAvi(Rgb24(kMaxClipSide + 1, 2, 0)),
        "unsupported frame size");
    add("TallerThanTheCandleAllows", BuildAvi(Rgb24(2, -int(kMaxClipSide) - 1, 0)),
        "unsupported frame size");
    HandClip big = Rgb24(2048, 2048, 0);
    big.frames.assign(4, {});  // four empty chunks claim four full frames: a tiny file
    add("HugeFramesFromEmptyChunks", BuildAvi(big), "unsupported frame size");
    HandClip shortFrame = Rgb24(3, 2, 1);
    // A padded 3 x 2 frame needs 12 bytes a row, 24 in all; 20 bytes leaves the second row short.
    shortFrame.frames[0].resize(12 + 8);
    add("FrameTooShort", BuildAvi(shortFrame), "too short");
    HandClip audio = Rgb24(2, 2, 1);
    auto audioFile = BuildAvi(audio);
    // Renames the stream type, so the file still has a stream but none of it is video.
    std::memcpy(audioFile.data() + FindId(audioFile, "vids"), "auds", 4);
    add("AudioOnly", audioFile, "no video stream");

    // A good two-frame file that each following case patches in one field.
    const auto good = BuildAvi(Rgb24(3, 2, 2));
    auto riffTooBig = good;
    // The RIFF size counts the bytes after its eight-byte header, so writing the full file size
    // claims eight bytes more than exist.
    Put32(riffTooBig, 4, static_cast<std::uint32_t>(good.size()));
    add("RiffSizeBeyondFile", riffTooBig, "truncated");
    auto hdrlTooBig = good;
    // A LIST's size field sits in the four bytes just before its list type.
    Put32(hdrlTooBig, FindId(good, "hdrl") - 4, 0x7FFFFFF0);
    add("HeaderListBeyondFile", hdrlTooBig, "runs past");
    auto strfTooBig = good;
    // A chunk's size field follows its id, at id + 4.
    Put32(strfTooBig, FindId(good, "strf") + 4, 0xFFFFFFFF);
    add("FormatBeyondList", strfTooBig, "runs past");
    auto frameTooBig = good;
    Put32(frameTooBig, FindId(good, "00db") + 4, 0x10000);
    add("FrameChunkBeyondMovi", frameTooBig, "runs past");
    auto noMovi = good;
    std::memcpy(noMovi.data() + FindId(good, "movi"), "junk", 4);
    add("NoMovi", noMovi, "no frame data");
    auto badFormat = good;
    // The strf data starts at id + 8, and the bitmap header's own size field comes first in it.
    Put32(badFormat, FindId(good, "strf") + 8, 12);  // biSize smaller than the header
    add("FormatHeaderTooSmall", badFormat, "bad video format");
    return cases;
}

class BadAvi : public ::testing::TestWithParam<BadCase> {};

// clip.width is set before the call, so the checks below show that the output was reset and not
// merely left as it was.
TEST_P(BadAvi, IsRefusedWithAReason) {
    const BadCase& c = GetParam();
    AviClip clip;
    clip.width = 9;  // stale contents must not survive
    std::string error;
    // The third argument caps the number of decoded frames at four.
    EXPECT_FALSE(ReadAvi(c.bytes.data(), c.bytes.size(), 4, clip, error, kDeckClipLimits));
    EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
    EXPECT_EQ(clip.width, 0u);
    EXPECT_TRUE(clip.frames.empty());
}

// The name generator gives each instance its case's name, so failures read as readable test names.
INSTANTIATE_TEST_SUITE_P(Files, BadAvi, ::testing::ValuesIn(BadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A decoded clip must always be consistent, whatever the input was.
void ExpectConsistent(const AviClip& clip) {
    // totalFrames may exceed the number of decoded frames when the cap cuts them, but must never
    // fall short of it; each frame must hold width * height pixels.
    EXPECT_GT(clip.width, 0u);
    EXPECT_GT(clip.height, 0u);
    EXPECT_FALSE(clip.frames.empty());
    EXPECT_GE(clip.totalFrames, clip.frames.size());
    for (const AviFrame& f : clip.frames)
        EXPECT_EQ(f.argb.size(), std::size_t{clip.width} * clip.height);
}

// Cuts the good file at every length. With its original RIFF size every cut must fail; the size is
// then rewritten to match the cut so parsing reaches deeper structures, where success must be
// consistent and failure must explain itself.
TEST(AviDamage, EveryPrefixIsHandled) {
    for (bool rle : {false, true}) {
        const auto good = EncodeAvi(SmallPaletted(rle, true));
        // The sweep for each encoding must end within five seconds, which catches a parse that
        // loops or stalls on a truncated length.
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t n = 0; n < good.size(); ++n) {
            std::vector<std::uint8_t> cut(good.begin(),
                                          good.begin() + static_cast<std::ptrdiff_t>(n));
            AviClip clip;
            std::string error;
            // n is always below good.size(), so the unpatched header claims more bytes than are
            // present.
            EXPECT_FALSE(ReadAvi(cut.data(), cut.size(), 4, clip, error, kDeckClipLimits)) << n;
            // Claim the cut size in the RIFF header so the parser goes deeper.
            if (n >= 8) Put32(cut, 4, static_cast<std::uint32_t>(n - 8));
            if (ReadAvi(cut.data(), cut.size(), 4, clip, error, kDeckClipLimits))
                ExpectConsistent(clip);
            else
                EXPECT_FALSE(error.empty()) << n;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

// Sets each byte in turn to zero, one, 0x7F and 0xFF, in both the plain and the RLE encoding;
// either outcome is accepted as long as it is coherent.
TEST(AviDamage, EveryByteOverwrittenIsHandled) {
    for (bool rle : {false, true}) {
        const auto good = EncodeAvi(SmallPaletted(rle, true));
        for (std::size_t at = 0; at < good.size(); ++at)
            for (std::uint8_t value : {0x00, 0x01, 0x7F, 0xFF}) {
                auto bad = good;
                bad[at] = value;
                AviClip clip;
                std::string error;
                if (ReadAvi(bad.data(), bad.size(), 4, clip, error, kDeckClipLimits))
                    ExpectConsistent(clip);
                else
                    EXPECT_FALSE(error.empty());
            }
    }
}

// Each patch breaks the first idx1 entry, and the reader must still return the same frames as from
// the intact file.
TEST(AviIndex, BrokenIndexFallsBackToTheFrameData) {
    const PalettedClip source = SmallPaletted(true, true);
    const auto good = EncodeAvi(source);
    AviClip expected;
    std::string error;
    ASSERT_TRUE(ReadAvi(good.data(), good.size(), 4, expected, error, kDeckClipLimits)) << error;
    const std::size_t idx1 = FindId(good, "idx1");
    // idx1 entries are 16 bytes each: id, flags, offset and length, so field 8 is the offset and
    // field 12 the length.
    struct Patch {
        const char* what;
        std::size_t field;  // offset within the first entry
        std::uint32_t value;
    };
    for (const Patch& p :
         {Patch{"offset outside movi", 8, 0x7FFFFFF0},
          Patch{"offset into the headers", 8, 0xFFFFFF00}, Patch{"wrong length", 12, 3},
          Patch{"length beyond movi", 12, 0xFFFFFFF0}}) {
        auto bad = good;
        // idx1 + 8 skips the chunk's id and size to reach the first entry.
        Put32(bad, idx1 + 8 + p.field, p.value);
        AviClip clip;
        ASSERT_TRUE(ReadAvi(bad.data(), bad.size(), 4, clip, error, kDeckClipLimits))
            << p.what << ": " << error;
        ASSERT_EQ(clip.frames.size(), expected.frames.size()) << p.what;
        for (std::size_t f = 0; f < clip.frames.size(); ++f)
            EXPECT_EQ(clip.frames[f].argb, expected.frames[f].argb) << p.what << " frame " << f;
    }
}

// Reversing the three index entries must reverse the decoded frames, which shows that the index,
// not the chunk layout, sets the frame order; entry offsets may count from movi or from the file
// start.
TEST(AviIndex, IndexDecidesTheFrameOrderWithRelativeOrAbsoluteOffsets) {
    const auto good = EncodeAvi(SmallPaletted(false, true));
    AviClip inFileOrder;
    std::string error;
    ASSERT_TRUE(ReadAvi(good.data(), good.size(), 4, inFileOrder, error, kDeckClipLimits)) << error;
    ASSERT_EQ(inFileOrder.frames.size(), 3u);
    const std::size_t idx1 = FindId(good, "idx1");
    const std::size_t movi = FindId(good, "movi");
    for (bool absolute : {false, true}) {
        // Reverse the three entries; with absolute offsets they count from the file start.
        auto bad = good;
        for (std::size_t e = 0; e < 3; ++e) {
            std::memcpy(bad.data() + idx1 + 8 + 16 * e, good.data() + idx1 + 8 + 16 * (2 - e), 16);
            if (absolute) {
                const std::size_t field = idx1 + 8 + 16 * e + 8;
                // Reads the copied entry's relative offset, and the next line adds the position of
                // the movi id to make it a file offset.
                const std::uint32_t off =
                    std::uint32_t{bad[field]} | (std::uint32_t{bad[field + 1]} << 8) |
                    (std::uint32_t{bad[field + 2]} << 16) | (std::uint32_t{bad[field + 3]} << 24);
                Put32(bad, field, off + static_cast<std::uint32_t>(movi));
            }
        }
        AviClip clip;
        ASSERT_TRUE(ReadAvi(bad.data(), bad.size(), 4, clip, error, kDeckClipLimits)) << error;
        ASSERT_EQ(clip.frames.size(), 3u);
        for (std::size_t f = 0; f < 3; ++f)
            EXPECT_EQ(clip.frames[f].argb, inFileOrder.frames[2 - f].argb)
                << (absolute ? "absolute" : "relative") << " frame " << f;
    }
}

// Both failures must name the path and include the system's reason text.
TEST(AviFile, MissingFileAndDirectoryGiveThePathAndReason) {
    const std::string missing = ::testing::TempDir() + "no_such_clip.avi";
    AviClip clip;
    std::string error;
    EXPECT_FALSE(ReadAviFile(missing, 4, clip, error, kDeckClipLimits));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;

    const std::string dir = ::testing::TempDir() + "clip_dir.avi";
    std::filesystem::create_directories(dir);
    EXPECT_FALSE(ReadAviFile(dir, 4, clip, error, kDeckClipLimits));
    EXPECT_NE(error.find(std::strerror(EISDIR)), std::string::npos) << error;
    std::filesystem::remove(dir);

    const std::string fifo = ::testing::TempDir() + "clip_fifo.avi";
    // Any FIFO left from an earlier run is removed first, so mkfifo can create it.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadAviFile(fifo, 4, clip, error, kDeckClipLimits));  // must not wait for a writer
    // A FIFO is refused before any read, so the call returns instead of blocking.
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    std::filesystem::remove(fifo);
}

}  // namespace
}  // namespace ovlanta
