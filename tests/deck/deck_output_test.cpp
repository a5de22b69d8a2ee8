// The deck as the build makes it from the project's own texts and help
// sources, generated twice into fresh folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/text_codec.h"
#include "media/avi_reader.h"
#include "media/jpeg_decode.h"
#include "tests/deck/deck_run.h"

namespace deck_test {
namespace {

class DeckOutput : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        root_ = MakeTempDir("out");
        for (const char* name : {"a", "b"}) {
            RunResult r = RunGenerator(root_ / name, SourceDir() / "data" / "texts",
                                       SourceDir() / "data" / "help");
            exitCodes_.push_back(r.exitCode);
            errors_ += r.errors;
        }
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    void SetUp() override { ASSERT_EQ(exitCodes_, (std::vector<int>{0, 0})) << errors_; }

    static fs::path Deck() { return root_ / "a"; }

    static fs::path root_;
    static std::vector<int> exitCodes_;
    static std::string errors_;
};

fs::path DeckOutput::root_;
std::vector<int> DeckOutput::exitCodes_;
std::string DeckOutput::errors_;

// Every regular file below dir, by relative path, with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = ReadBytes(e.path());
    return files;
}

TEST_F(DeckOutput, SecondRunWritesTheSameFilesByteForByte) {
    const auto a = Snapshot(root_ / "a");
    const auto b = Snapshot(root_ / "b");
    ASSERT_FALSE(a.empty());
    std::vector<std::string> namesA, namesB;
    for (const auto& [name, bytes] : a) namesA.push_back(name);
    for (const auto& [name, bytes] : b) namesB.push_back(name);
    ASSERT_EQ(namesA, namesB);
    for (const auto& [name, bytes] : a) EXPECT_TRUE(bytes == b.at(name)) << name << " differs";
}

struct PictureCase {
    std::string file;
    unsigned width, height;
};

std::vector<PictureCase> AllPictures() {
    std::vector<PictureCase> cases = {{"card/0000.jpg", 75, 136}, {"card/00000.jpg", 150, 272}};
    for (int n = 1; n <= 22; ++n) {
        cases.push_back({"card/0" + std::to_string(n) + ".jpg", 75, 136});
        cases.push_back({"card/" + std::to_string(n) + ".jpg", 150, 272});
    }
    return cases;
}

TEST_F(DeckOutput, EveryPictureIsAJpegOfItsExactSizeAndTheyAllDiffer) {
    std::set<std::vector<std::uint8_t>> seen;
    for (const PictureCase& c : AllPictures()) {
        SCOPED_TRACE(c.file);
        const std::string bytes = ReadBytes(Deck() / c.file);
        ovlanta::DecodedPicture pic;
        std::string error;
        ASSERT_TRUE(ovlanta::DecodeJpeg(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        bytes.size(), pic, error))
            << error;
        EXPECT_EQ(pic.width, c.width);
        EXPECT_EQ(pic.height, c.height);
        // A picture is drawn, not a flat fill: its pixels span a wide range.
        auto [lo, hi] = std::minmax_element(pic.rgb.begin(), pic.rgb.end());
        EXPECT_GT(*hi - *lo, 150);
        EXPECT_TRUE(seen.insert(pic.rgb).second) << "same pixels as another picture";
    }
}

// Windows-1251 back to UTF-8 as it is (strictly: a byte with no character
// fails), by a direction of the iconv wrapper the generator does not use.
std::string FromCp1251(const std::string& in) {
    ovlanta::TextConverter cd("UTF-8", "CP1251");
    EXPECT_TRUE(cd.ok());
    std::string out;
    std::size_t stoppedAt = 0;
    EXPECT_EQ(cd.Append(in, out, stoppedAt), 0) << "not valid Windows-1251 at byte " << stoppedAt;
    return out;
}

std::string WithoutCrBeforeLf(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}

TEST_F(DeckOutput, TextsAreWindows1251WithCrLfAndSayWhatTheSourcesSay) {
    for (const std::string& name : TextFileNames()) {
        SCOPED_TRACE(name);
        const std::string text = ReadBytes(Deck() / "text" / name);
        ASSERT_FALSE(text.empty());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "lone LF at " << i;
            }
            if (text[i] == '\r') {
                ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "lone CR at " << i;
            }
        }
        std::string source = ReadBytes(SourceDir() / "data" / "texts" / name);
        if (source.rfind("\xEF\xBB\xBF", 0) == 0) source.erase(0, 3);
        EXPECT_EQ(WithoutCrBeforeLf(FromCp1251(text)), WithoutCrBeforeLf(source));
    }
}

TEST_F(DeckOutput, CandleClipPlaysWithAnimatedFramesOnAKeyColour) {
    ovlanta::AviClip clip;
    std::string error;
    ASSERT_TRUE(ovlanta::ReadAviFile((Deck() / "svecha.avi").string(), 64, clip, error)) << error;
    // The animation control has 53 x 70 pixels of room.
    EXPECT_GT(clip.width, 30u);
    EXPECT_GT(clip.height, 40u);
    EXPECT_LE(clip.width, 53u);
    EXPECT_LE(clip.height, 70u);
    ASSERT_GE(clip.totalFrames, 4u);
    ASSERT_EQ(clip.frames.size(), clip.totalFrames);
    EXPECT_GE(clip.microSecPerFrame, 100000u);  // 8 to 10 frames a second
    EXPECT_LE(clip.microSecPerFrame, 125000u);

    const std::uint32_t key = clip.frames[0].argb[0];
    std::set<std::vector<std::uint32_t>> distinct;
    for (const ovlanta::AviFrame& f : clip.frames) {
        ASSERT_EQ(f.argb.size(), std::size_t{clip.width} * clip.height);
        EXPECT_EQ(f.argb[0], key) << "every frame keeps the key colour at the top left";
        const auto keyed = std::count(f.argb.begin(), f.argb.end(), key);
        EXPECT_GT(keyed, static_cast<long>(f.argb.size() / 3)) << "background is the key colour";
        EXPECT_LT(keyed, static_cast<long>(f.argb.size() * 9 / 10)) << "candle is drawn";
        distinct.insert(f.argb);
    }
    // The first four frames, the ones a looping player shows, all differ.
    std::set<std::vector<std::uint32_t>> firstFour;
    for (std::size_t i = 0; i < 4; ++i) firstFour.insert(clip.frames[i].argb);
    EXPECT_EQ(firstFour.size(), 4u);
}

TEST_F(DeckOutput, HelpDocumentsAreCompiledWithTheirPages) {
    const std::map<std::string, std::string> documents = {{"help.chm", "/menu.html"},
                                                          {"azbuka_taro.chm", "/arcan13.html"},
                                                          {"rasklad.chm", "/keltsky_krest.html"},
                                                          {"hlp.chm", "/index.html"}};
    for (const auto& [name, page] : documents) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadBytes(Deck() / "Help" / name);
        EXPECT_EQ(bytes.substr(0, 4), "ITSF");
        EXPECT_NE(bytes.find(page), std::string::npos);
    }
}

}  // namespace
}  // namespace deck_test
