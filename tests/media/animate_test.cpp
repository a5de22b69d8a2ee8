#include "ui/kit/animate.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tools/avi_writer.h"

namespace ovlanta {
namespace {

constexpr unsigned kW = 12, kH = 20;
constexpr std::uint32_t kKey = 0xFF00FF;  // the clip's background, keyed out
constexpr QRgb kParent = 0xFF2040C0;      // the parent's background colour

// Frame f: key colour everywhere except a flame column (x 4..7, y 5..19) in
// palette colour 1 + f, and the bottom-left pixel, which is key-coloured
// only in the first frame and must then still show the parent.
PalettedClip CandleClip(unsigned frames) {
    PalettedClip clip;
    clip.width = kW;
    clip.height = kH;
    clip.microSecPerFrame = 40000;
    clip.rle8 = true;
    clip.palette[0] = kKey;
    for (unsigned f = 0; f < 8; ++f) clip.palette[1 + f] = 0xFF8000u + f * 0x000C10u;
    for (unsigned f = 0; f < frames; ++f) {
        std::vector<std::uint8_t> px(kW * kH, 0);
        for (unsigned y = 5; y < kH; ++y)
            for (unsigned x = 4; x < 8; ++x) px[y * kW + x] = static_cast<std::uint8_t>(1 + f);
        clip.frames.push_back(px);
    }
    return clip;
}

class AnimateTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Write(const PalettedClip& clip, const char* name = "svecha.avi") {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(WriteAviFile(QFile::encodeName(path).toStdString(), clip));
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(AnimateTest, TakesTheFrameSizeKeepingItsTopLeft) {
    Animate animate;
    animate.setGeometry(140, 507, 53, 70);
    QString error;
    ASSERT_TRUE(animate.Open(Write(CandleClip(7)), error)) << error.toStdString();
    EXPECT_EQ(animate.geometry(), QRect(140, 507, kW, kH));
    EXPECT_EQ(animate.FrameCount(), 4);
    EXPECT_EQ(animate.IntervalMs(), 40);
    EXPECT_EQ(animate.CurrentFrame(), 0);
}

// Waits for count frame changes and returns the frames seen, in order.
std::vector<int> WatchFrames(const Animate& animate, int count) {
    std::vector<int> seen{animate.CurrentFrame()};
    const bool done = QTest::qWaitFor(
        [&] {
            if (animate.CurrentFrame() != seen.back()) seen.push_back(animate.CurrentFrame());
            return static_cast<int>(seen.size()) > count;
        },
        5000);
    EXPECT_TRUE(done) << "only " << seen.size() - 1 << " frame changes";
    return seen;
}

TEST_F(AnimateTest, PlaysTheFirstFourFramesOverAndOverAtTheClipRate) {
    for (unsigned frames : {7u, 2u}) {
        Animate animate;
        animate.show();
        const QString path = Write(CandleClip(frames));
        QString error;
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(animate.Open(path, error)) << error.toStdString();
        const int played = static_cast<int>(std::min(frames, 4u));
        const std::vector<int> seen = WatchFrames(animate, 9);
        const qint64 ms = clock.elapsed();
        for (std::size_t i = 1; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], (seen[i - 1] + 1) % played) << frames << " frames, step " << i;
        // Nine changes take nine 40 ms intervals from the start; a busy
        // machine can only make them look longer.
        EXPECT_GE(ms, 9 * 40 - 5);
        EXPECT_LE(ms, 9 * 40 * 6);
    }
}

// A clip asking for more frames than a screen shows is played at about 60
// a second: counting frame changes over a while bounds the work from above,
// however busy the machine is.
TEST_F(AnimateTest, FrameIntervalsShorterThanAScreenFrameAreRaised) {
    const struct {
        std::uint32_t microSecPerFrame;
        int intervalMs;
    } cases[] = {{1000, 16}, {15400, 16}, {16000, 16}, {17000, 17}};
    for (const auto& c : cases) {
        PalettedClip clip = CandleClip(4);
        clip.microSecPerFrame = c.microSecPerFrame;
        Animate animate;
        animate.show();
        QString error;
        ASSERT_TRUE(animate.Open(Write(clip), error)) << error.toStdString();
        EXPECT_EQ(animate.IntervalMs(), c.intervalMs) << c.microSecPerFrame << " us a frame";
    }
    PalettedClip clip = CandleClip(4);
    clip.microSecPerFrame = 1000;
    Animate animate;
    animate.show();
    QString error;
    ASSERT_TRUE(animate.Open(Write(clip), error)) << error.toStdString();
    int changes = 0, last = animate.CurrentFrame();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500) {
        QTest::qWait(1);
        if (animate.CurrentFrame() != last) ++changes;
        last = animate.CurrentFrame();
    }
    EXPECT_GT(changes, 0) << "the clip plays";
    // 500 ms / 16 ms; at the clip's own 1 ms this would approach 500.
    EXPECT_LE(changes, static_cast<int>(clock.elapsed() / 16) + 2);
}

TEST_F(AnimateTest, KeyColourShowsTheParentAndTheFlameShowsTheFrame) {
    QWidget parent;
    parent.resize(100, 100);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(kParent));
    parent.setPalette(palette);
    parent.setAutoFillBackground(true);
    Animate* animate = new Animate(&parent);
    animate->move(30, 40);
    QString error;
    PalettedClip clip = CandleClip(4);
    clip.frames[2][(kH - 1) * kW] = 3;  // bottom-left in frame 2: its flame colour
    ASSERT_TRUE(animate->Open(Write(clip), error)) << error.toStdString();
    parent.show();

    for (int frame : {0, 2}) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return animate->CurrentFrame() == frame; }, 5000));
        animate->Stop();
        const QImage shot = parent.grab().toImage();
        const QRgb flame = 0xFF000000u | clip.palette[1 + static_cast<unsigned>(frame)];
        EXPECT_EQ(shot.pixel(30, 40), kParent) << "frame " << frame;  // key pixel
        EXPECT_EQ(shot.pixel(30 + kW - 1, 40 + 4), kParent) << "frame " << frame;
        EXPECT_EQ(shot.pixel(30 + 5, 40 + 10), flame) << "frame " << frame;  // flame pixel
        EXPECT_EQ(shot.pixel(30 + kW, 40 + 10), kParent)
            << "frame " << frame;  // beside the control
        const QRgb bottomLeft = shot.pixel(30, 40 + kH - 1);
        EXPECT_EQ(bottomLeft, frame == 2 ? flame : kParent) << "frame " << frame;
        animate->Play();
    }
}

// The largest difference of any channel between two images of one size.
int LargestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int shift : {0, 8, 16, 24})
                largest = std::max(largest,
                                   std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
        }
    return largest;
}

// What the control paints on a device of a device pixel ratio.
QImage Painted(Animate& animate, qreal ratio) {
    QImage image(animate.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    animate.render(&image);
    return image;
}

TEST_F(AnimateTest, OnAScreenScaledTo200PercentTheFrameIsSmoothNotBlocky) {
    Animate animate;
    QString error;
    ASSERT_TRUE(animate.Open(Write(CandleClip(4)), error)) << error.toStdString();
    animate.Stop();
    const QImage oneX = Painted(animate, 1.0);
    const QImage twoX = Painted(animate, 2.0);
    ASSERT_EQ(twoX.size(), oneX.size() * 2);
    // Every pixel of the screen's is the frame's own, scaled smoothly; a
    // frame blown up pixel by pixel has the flame's edges in steps of two.
    const QImage smooth = oneX.scaled(twoX.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage blocky = oneX.scaled(twoX.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    ASSERT_GT(LargestDifference(smooth, blocky), 64) << "the clip shows no edge to tell them by";
    // Filtered as it is drawn: within the painter's rounding of a smooth scale.
    EXPECT_LE(LargestDifference(twoX, smooth), 4);
}

TEST_F(AnimateTest, UnplayableClipsAreRefusedAndNothingIsShown) {
    Animate animate;
    QString error;
    ASSERT_TRUE(animate.Open(Write(CandleClip(4)), error));
    const QString garbage = dir_.filePath(QStringLiteral("garbage.avi"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF\x04\0\0\0AVI junk", 16);
    file.close();
    for (const QString& path :
         {dir_.filePath(QStringLiteral("missing.avi")), garbage, dir_.path()}) {
        error.clear();
        EXPECT_FALSE(animate.Open(path, error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
        EXPECT_EQ(animate.FrameCount(), 0);
    }
}

}  // namespace
}  // namespace ovlanta
