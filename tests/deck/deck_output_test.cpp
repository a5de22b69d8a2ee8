// The deck as the build makes it from the project's own texts and help
// sources, generated twice into fresh folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "deckformat/card_files.h"
#include "deckformat/decode_limits.h"
#include "media/avi_reader.h"
#include "media/chm_contents.h"
#include "media/chm_file.h"
#include "media/jpeg_decode.h"
#include "tests/deck/deck_run.h"

namespace deck_test {
namespace {

// Mean difference per channel, in levels, below which a twin averaged down
// counts as its picture.
constexpr double kTwinLikeness = 12;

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

ovlanta::DecodedPicture Decode(const fs::path& file) {
    const std::string bytes = ReadBytes(file);
    ovlanta::DecodedPicture pic;
    std::string error;
    EXPECT_TRUE(ovlanta::DecodeJpeg(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    bytes.size(), pic, error, ovlanta::kDeckPictureLimits))
        << file << ": " << error;
    return pic;
}

struct PictureCase {
    std::string file;
    unsigned width, height;
    bool small;      // drawn with the small picture's layout
    unsigned ratio;  // 1, or 2 for a twin
    bool back = false;
};

// Every picture and its "@2x" twin at twice the width and height.
std::vector<PictureCase> AllPictures() {
    std::vector<PictureCase> cases;
    for (unsigned ratio : {1u, 2u}) {
        const std::string suffix = ratio == 1 ? ".jpg" : "@2x.jpg";
        const unsigned w = 75 * ratio, h = 136 * ratio;
        cases.push_back({"card/0000" + suffix, w, h, true, ratio, true});
        cases.push_back({"card/00000" + suffix, 2 * w, 2 * h, false, ratio, true});
        for (int n = 1; n <= ovlanta::kCardCount; ++n) {
            cases.push_back({"card/0" + std::to_string(n) + suffix, w, h, true, ratio});
            cases.push_back({"card/" + std::to_string(n) + suffix, 2 * w, 2 * h, false, ratio});
        }
    }
    return cases;
}

TEST_F(DeckOutput, EveryPictureAndTwinIsAJpegOfItsExactSizeAndTheyAllDiffer) {
    std::set<std::vector<std::uint8_t>> seen;
    for (const PictureCase& c : AllPictures()) {
        SCOPED_TRACE(c.file);
        const ovlanta::DecodedPicture pic = Decode(Deck() / c.file);
        ASSERT_FALSE(pic.rgb.empty());
        EXPECT_EQ(pic.width, c.width);
        EXPECT_EQ(pic.height, c.height);
        // A picture is drawn, not a flat fill: its pixels span a wide range.
        auto [lo, hi] = std::minmax_element(pic.rgb.begin(), pic.rgb.end());
        EXPECT_GT(*hi - *lo, 150);
        EXPECT_TRUE(seen.insert(pic.rgb).second) << "same pixels as another picture";
    }
}

// A twin shows the same card as its picture: averaged down two to one it
// comes within a few levels of it. A twin drawn with the other layout, or
// shifted, is tens of levels away.
TEST_F(DeckOutput, TwinAveragedDownMatchesItsPicture) {
    for (const PictureCase& c : AllPictures()) {
        if (c.ratio != 2) continue;
        SCOPED_TRACE(c.file);
        const std::string base = c.file.substr(0, c.file.size() - 7) + ".jpg";
        const ovlanta::DecodedPicture twin = Decode(Deck() / c.file);
        const ovlanta::DecodedPicture one = Decode(Deck() / base);
        ASSERT_EQ(twin.width, 2 * one.width);
        ASSERT_EQ(twin.height, 2 * one.height);
        double total = 0;
        for (unsigned y = 0; y < one.height; ++y)
            for (unsigned x = 0; x < one.width; ++x)
                for (unsigned k = 0; k < 3; ++k) {
                    auto at = [&](unsigned tx, unsigned ty) {
                        return twin.rgb[(std::size_t{ty} * twin.width + tx) * 3 + k];
                    };
                    const double mean = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) +
                                         at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) /
                                        4.0;
                    total += std::abs(mean - one.rgb[(std::size_t{y} * one.width + x) * 3 + k]);
                }
        EXPECT_LT(total / (one.width * one.height * 3.0), kTwinLikeness);
    }
}

// The ribbon under the medallion of every face, in the 300 x 544 units the
// faces are drawn in: a band whose ends are notched to its centre line, with
// a gold edge of width pen.
struct Ribbon {
    double left, top, right, bottom, notch, pen;

    // How far the notch reaches in from the band's ends at row y.
    double Depth(double y) const {
        const double half = (bottom - top) / 2;
        return notch * (1 - std::abs(y - (top + half)) / half);
    }
};
constexpr Ribbon kSmallRibbon{16, 396, 284, 524, 22, 5};
constexpr Ribbon kLargeRibbon{24, 414, 276, 502, 22, 3};
// No letter comes nearer the inner side of the gold edge at a notch tip than
// this, in the same units: over a pixel on the small picture, 2.5 on the
// large, twice that on the twins.
constexpr double kNameClearance = 5;

// Names are set in cream; the ribbons stay far below this in at least one
// channel (only where the gold edge blurs into them could they come near).
bool IsLetter(const std::uint8_t* px) {
    return std::min({px[0], px[1], px[2]}) >= 150;
}

TEST_F(DeckOutput, RibbonNamesKeepClearOfTheNotchedEnds) {
    for (const PictureCase& c : AllPictures()) {
        if (c.back) continue;
        SCOPED_TRACE(c.file);
        const ovlanta::DecodedPicture pic = Decode(Deck() / c.file);
        ASSERT_EQ(pic.width, c.width);
        const Ribbon& r = c.small ? kSmallRibbon : kLargeRibbon;
        const double scale = c.width / 300.0;
        // Pixels count from a pixel clear of the gold edge, which a pixel's
        // blur would otherwise bring into the name's colour range.
        const double clear = r.pen / 2 + 1 / scale;
        const double leftTip = r.left + r.notch + r.pen / 2;
        const double rightTip = r.right - r.notch - r.pen / 2;
        int letters = 0;
        double nearest = 1e9;
        for (unsigned y = 0; y < pic.height; ++y) {
            const double cy = (y + 0.5) / scale;
            if (cy < r.top + clear || cy > r.bottom - clear) continue;
            for (unsigned x = 0; x < pic.width; ++x) {
                const double cx = (x + 0.5) / scale;
                if (cx < r.left + r.Depth(cy) + clear || cx > r.right - r.Depth(cy) - clear)
                    continue;
                if (!IsLetter(&pic.rgb[(std::size_t{y} * pic.width + x) * 3])) continue;
                ++letters;
                nearest = std::min({nearest, cx - leftTip, rightTip - cx});
            }
        }
        EXPECT_GT(letters, 20) << "no name on the ribbon";
        EXPECT_GE(nearest, kNameClearance);
    }
}

std::string FromCp1251(const std::string& in) {
    std::string out, error;
    EXPECT_TRUE(Cp1251ToUtf8Strict(in, out, error)) << error;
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
    ASSERT_TRUE(ovlanta::ReadAviFile((Deck() / "svecha.avi").string(), 64, clip, error,
                                     ovlanta::kDeckClipLimits))
        << error;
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

TEST_F(DeckOutput, ArcanaBookCarriesEachCardsLargeFace) {
    std::string error;
    auto book = ovlanta::ChmFile::Open((Deck() / "Help" / "azbuka_taro.chm").string(), error);
    ASSERT_TRUE(book) << error;
    for (int n = 1; n <= 22; ++n) {
        SCOPED_TRACE(n);
        const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
        std::string picture, page;
        ASSERT_TRUE(book->Read("/arcan" + number + ".jpg", picture));
        EXPECT_EQ(picture, ReadBytes(Deck() / "card" / (std::to_string(n) + ".jpg")))
            << "the card's own large face, byte for byte";
        ASSERT_TRUE(book->Read("/arcan" + number + ".html", page));
        EXPECT_NE(page.find("<img src=\"arcan" + number + ".jpg\""), std::string::npos);
    }
}

TEST_F(DeckOutput, HelpPagesLinkTheOtherDocuments) {
    // The F1 document names the three others; the guide's file list all four.
    const std::map<std::string, std::vector<std::string>> pages = {
        {"hlp.chm", {"help", "azbuka_taro", "rasklad"}},
        {"help.chm", {"help", "azbuka_taro", "rasklad", "hlp"}}};
    const std::map<std::string, std::string> where = {{"hlp.chm", "/index.html"},
                                                      {"help.chm", "/files.html"}};
    for (const auto& [document, targets] : pages) {
        SCOPED_TRACE(document);
        std::string error, page;
        auto chm = ovlanta::ChmFile::Open((Deck() / "Help" / document).string(), error);
        ASSERT_TRUE(chm) << error;
        ASSERT_TRUE(chm->Read(where.at(document), page));
        for (const std::string& target : targets)
            EXPECT_NE(page.find("href=\"ms-its:" + target + ".chm::/index.html\""),
                      std::string::npos)
                << target;
    }
}

// The targets of a page's links and pictures, as written: href="..." and src="...".
std::vector<std::string> LinkTargets(const std::string& page) {
    std::vector<std::string> targets;
    for (const std::string attribute : {"href=\"", "src=\""}) {
        for (auto at = page.find(attribute); at != std::string::npos;
             at = page.find(attribute, at + 1)) {
            const auto start = at + attribute.size();
            targets.push_back(page.substr(start, page.find('"', start) - start));
        }
    }
    return targets;
}

TEST_F(DeckOutput, EveryPageTheContentsIndexAndLinksNameIsInItsDocument) {
    std::map<std::string, std::unique_ptr<ovlanta::ChmFile>> documents;
    for (const char* name : {"help", "azbuka_taro", "rasklad", "hlp"}) {
        std::string error;
        documents[name] = ovlanta::ChmFile::Open(
            (Deck() / "Help" / (std::string(name) + ".chm")).string(), error);
        ASSERT_TRUE(documents[name]) << name << ": " << error;
    }
    // The guide is looked things up in by keyword as well.
    ASSERT_FALSE(documents["help"]->IndexFile().empty());
    // "page.html#part" or "ms-its:doc.chm::/page.html": the document and the object.
    auto resolve = [&](const std::string& from, std::string target) {
        target = target.substr(0, target.find('#'));
        std::string document = from;
        if (target.rfind("ms-its:", 0) == 0) {
            const auto inside = target.find(".chm::");
            document = target.substr(7, inside - 7);
            target = inside == std::string::npos ? std::string() : target.substr(inside + 6);
        }
        std::string bytes;
        return documents.count(document) && !target.empty() &&
               documents[document]->Read(target, bytes);
    };
    for (auto& [name, chm] : documents) {
        SCOPED_TRACE(name);
        for (const std::string& listing : {chm->ContentsFile(), chm->IndexFile()}) {
            std::string hhc;
            if (listing.empty()) continue;
            ASSERT_TRUE(chm->Read(listing, hhc)) << listing;
            const auto entries = ovlanta::ParseContents(hhc);
            ASSERT_FALSE(entries.empty()) << listing;
            for (const ovlanta::ContentsEntry& entry : entries) {
                std::string page;
                ASSERT_TRUE(resolve(name, entry.local)) << listing << " names " << entry.local;
                ASSERT_TRUE(chm->Read(entry.local.substr(0, entry.local.find('#')), page));
                for (const std::string& target : LinkTargets(page)) {
                    if (target.rfind("http", 0) == 0) continue;  // the browser's
                    EXPECT_TRUE(resolve(name, target)) << entry.local << " links " << target;
                }
            }
        }
    }
}

}  // namespace
}  // namespace deck_test
