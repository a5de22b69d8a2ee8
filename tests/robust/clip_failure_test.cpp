// A candle clip that cannot be played stops the window from being built with
// "Cannot open AVI", whatever is wrong with the file, and nothing crashes or
// shows a window on the way.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>

#include "deckformat/card_files.h"
#include "tests/harness/temp_deck.h"
#include "tests/harness/window_harness.h"
#include "tests/robust/bad_files.h"
#include "tools/avi_writer.h"
#include "ui/main/Main.h"

namespace ovlanta::robust {

using test::TempDeck;

namespace {

using test::Program;

struct ClipRow {
    const char* name;
    std::function<void(const TempDeck&)> breakClip;
};

std::vector<ClipRow> ClipRows() {
    const Bytes good = TempDeck::Clip(4);
    return {
        {"missing", [](const TempDeck& d) { d.Remove(kClipFile); }},
        {"truncated",
         [good](const TempDeck& d) {
             d.Write(kClipFile, Bytes(good.begin(), good.begin() + 100));
         }},
        {"zero_frames", [](const TempDeck& d) { d.Write(kClipFile, TempDeck::Clip(0)); }},
        {"wrong_codec",
         [good](const TempDeck& d) { d.Write(kClipFile, ClipWithCodec(good, "MJPG")); }},
        {"huge_claimed_size",
         [good](const TempDeck& d) { d.Write(kClipFile, ClipClaimingHugeSize(good)); }},
        // Four 2048 x 2048 RLE frames are a small file, but would take
        // hundreds of megabytes decoded for a 53 x 70 candle.
        {"frames_far_larger_than_the_candle",
         [](const TempDeck& d) {
             PalettedClip clip;
             clip.width = clip.height = 2048;
             clip.rle8 = true;
             clip.palette[1] = 0xFFA000;
             clip.frames.assign(4, std::vector<std::uint8_t>(2048u * 2048u, 1));
             d.Write(kClipFile, EncodeAvi(clip));
         }},
        {"a_folder",
         [](const TempDeck& d) {
             d.Remove(kClipFile);
             std::filesystem::create_directory(d.PathOf(kClipFile));
         }},
    };
}

void PrintTo(const ClipRow& row, std::ostream* os) {
    *os << row.name;
}

class BadClip : public ::testing::TestWithParam<ClipRow> {};

TEST_P(BadClip, WindowIsNotBuilt) {
    TempDeck deck;
    GetParam().breakClip(deck);
    // The window itself throws, and shows nothing.
    try {
        test::FakeDesktop desktop;
        Tmainw w(desktop);
        ADD_FAILURE() << "the window was built without a playable clip";
    } catch (const ClipOpenError& e) {
        EXPECT_STREQ(e.what(), "Cannot open AVI");
    }
    // Start-up reports it, once, and makes no window.
    Program program;
    EXPECT_FALSE(program.Started());
    const std::vector<test::SeenBox> boxes = program.TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Application Error"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Cannot open AVI"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible()) << top->metaObject()->className() << " left on view";
}

// The same deck with its good clip builds the window: the rows above fail
// because of the clip alone.
TEST(BadClip, GoodClipBuildsTheWindow) {
    TempDeck deck;
    Program program;
    ASSERT_TRUE(program.Started());
    EXPECT_TRUE(program.W().isVisible());
    EXPECT_TRUE(program.TakeBoxes().empty());
}

std::string ClipRowName(const ::testing::TestParamInfo<ClipRow>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, BadClip, ::testing::ValuesIn(ClipRows()), ClipRowName);

}  // namespace
}  // namespace ovlanta::robust
