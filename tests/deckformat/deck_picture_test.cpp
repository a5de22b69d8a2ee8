// Deck pictures: each kind of broken file comes back as its own fault, found
// where it is known (the file reader or the decoder), not guessed from words.
#include "deckformat/deck_picture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "deckformat/deck_limits.h"
#include "media/file_bytes.h"
#include "tests/engine/test_support.h"
#include "tools/jpeg_encode.h"
#include "tools/jpeg_scan_bomb.h"

namespace ovlanta {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Jpeg(unsigned width, unsigned height) {
    // A flat grey RGB picture at 3 bytes a pixel; 75 by 136 needs 30,600 bytes of pixels.
    const Bytes pixels(std::size_t{width} * height * 3, 0x80);
    return EncodeJpeg(pixels, width, height, JpegColor::Rgb);
}

void Put(const std::string& path, const Bytes& bytes) {
    // A failed ASSERT here returns only from this helper, not from the calling test.
    ASSERT_TRUE(WriteFile(path, bytes)) << path;
}

using LoadPictureTest = test::TempDirTest;

// The cases run in order in one folder. "folder on the way is a file" relies on the first case
// having already written a.jpg as a file, so a.jpg/d.jpg cannot exist.
TEST_F(LoadPictureTest, EachBrokenFileHasItsOwnFault) {
    const struct {
        const char* name;
        const char* file;
        std::function<void(const std::string&)> make;
        PictureFault fault;
    } cases[] = {
        {"good", "a.jpg", [](const std::string& p) { Put(p, Jpeg(75, 136)); }, PictureFault::None},
        {"upper-case extension", "b.JPEG", [](const std::string& p) { Put(p, Jpeg(8, 8)); },
         PictureFault::None},
        {"missing", "c.jpg", [](const std::string&) {}, PictureFault::NotFound},
        {"folder on the way is a file", "a.jpg/d.jpg", [](const std::string&) {},
         PictureFault::NotFound},
        {"folder", "e.jpg", [](const std::string& p) { std::filesystem::create_directory(p); },
         PictureFault::NotAFile},
        {"fifo", "f.jpg", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         PictureFault::NotAFile},
        {"png name", "g.png", [](const std::string& p) { Put(p, Jpeg(8, 8)); },
         PictureFault::NotJpeg},
        {"no extension", "h", [](const std::string& p) { Put(p, Jpeg(8, 8)); },
         PictureFault::NotJpeg},
        {"text bytes", "i.jpg",
         [](const std::string& p) {
             Put(p, Bytes{'n', 'o', 't', ' ', 'j', 'p', 'g'});
         },
         PictureFault::NotJpeg},
        {"empty", "j.jpg", [](const std::string& p) { Put(p, {}); }, PictureFault::NotJpeg},
        {"truncated", "k.jpg",
         [](const std::string& p) {
             Bytes b = Jpeg(75, 136);
             // Halving keeps the start of the file but cuts the rest, which the loader reports as
             // Damaged.
             b.resize(b.size() / 2);
             Put(p, b);
         },
         PictureFault::Damaged},
        {"over the pixel limit", "l.jpg", [](const std::string& p) { Put(p, Jpeg(1100, 1000)); },
         PictureFault::TooLarge},
        {"over the scan limit", "m.jpg",
         [](const std::string& p) { Put(p, JpegScanBomb(64, 64, kMaxPictureScans + 10)); },
         PictureFault::TooLarge},
        {"over the file limit", "n.jpg",
         [](const std::string& p) {
             Put(p, Jpeg(8, 8));
             // resize_file pads with zero bytes to one byte over kMaxDeckFileBytes. Size alone
             // must then give TooLarge, even though the content starts as a valid picture.
             std::filesystem::resize_file(p, kMaxDeckFileBytes + 1);
         },
         PictureFault::TooLarge},
    };
    for (const auto& c : cases) {
        // Names are relative paths, so each file is made where LoadPicture will look for it.
        c.make(c.file);
        DecodedPicture picture;
        std::string detail;
        EXPECT_EQ(LoadPicture(c.file, picture, detail), c.fault) << c.name << ": " << detail;
        if (c.fault == PictureFault::None) {
            // A nonzero width shows the picture was filled in.
            EXPECT_GT(picture.width, 0u) << c.name;
        } else {
            EXPECT_FALSE(detail.empty()) << c.name;
            // On every fault the detail must explain it, and the picture must be left with width 0
            // rather than holding a partial result.
            EXPECT_EQ(picture.width, 0u) << c.name;
        }
    }
}

}  // namespace
}  // namespace ovlanta
