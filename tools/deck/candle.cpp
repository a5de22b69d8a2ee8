/*
 * Paints the candle clip as a PalettedClip. FillPalette lays out fixed index ranges: index 0 is
 * the key colour, followed by ramps for flame, wax, wick and brass. Each frame starts as all key
 * colour and is painted by DrawStill, DrawFlame and DrawWick in that order, so the flame covers
 * the candle's top and the wick covers the flame. Only the flame depends on the frame number, and
 * the clip is encoded as RLE8 with an index.
 */
#include "tools/deck/candle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ovlanta::deck {
namespace {

// Palette layout.
constexpr int kFlameFirst = 1, kFlameCount = 64;
// The ranges sit back to back: flame 1 to 64, wax 65 to 96, wick 97 to 104, brass 105 to 128.
// Indices from 129 up stay zero.
constexpr int kWaxFirst = 65, kWaxCount = 32;
constexpr int kWickFirst = 97, kWickCount = 8;
constexpr int kBrassFirst = 105, kBrassCount = 24;

std::uint32_t Rgb(double r, double g, double b) {
    // Each channel is clamped to 0 to 255 and rounded, then packed as 0x00RRGGBB for the palette.
    auto c = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

// Interpolates through colour stops (t in 0 ... 1).
std::uint32_t Ramp(double t, const double (*stops)[4], int n) {
    for (int i = 1; i < n; ++i) {
        // Uses the first stop at or beyond t, and the last segment for any t past the final stop.
        // For example, t = 0.4 on the flame ramp gives i = 2 and u = (0.4-0.3)/0.25 = 0.4, so the
        // colour is (243, 122, 18).
        if (t <= stops[i][0] || i == n - 1) {
            double u = (t - stops[i - 1][0]) / (stops[i][0] - stops[i - 1][0]);
            u = std::clamp(u, 0.0, 1.0);
            return Rgb(stops[i - 1][1] + (stops[i][1] - stops[i - 1][1]) * u,
                       stops[i - 1][2] + (stops[i][2] - stops[i - 1][2]) * u,
                       stops[i - 1][3] + (stops[i][3] - stops[i - 1][3]) * u);
        }
    }
    // Reached only when fewer than two stops are given.
    return 0;
}

void FillPalette(PalettedClip& clip) {
    // Background pixels stay at index 0, so they show the key colour.
    clip.palette[0] = kCandleKeyColour;
    static const double flame[][4] = {{0.0, 150, 30, 8},
                                      {0.3, 235, 90, 10},
                                      {0.55, 255, 170, 30},
                                      {0.8, 255, 230, 120},
                                      {1.0, 255, 252, 236}};
    static const double wax[][4] = {{0.0, 120, 96, 70}, {0.6, 226, 208, 176}, {1.0, 255, 250, 236}};
    static const double wick[][4] = {{0.0, 30, 24, 20}, {0.7, 80, 60, 50}, {1.0, 255, 120, 40}};
    static const double brass[][4] = {{0.0, 90, 60, 10}, {0.6, 200, 150, 40}, {1.0, 255, 236, 160}};
    // Inside each range, t runs evenly from 0 at the first index to 1 at the last.
    for (int i = 0; i < kFlameCount; ++i)
        clip.palette[static_cast<std::size_t>(kFlameFirst + i)] =
            Ramp(i / double(kFlameCount - 1), flame, 5);
    for (int i = 0; i < kWaxCount; ++i)
        clip.palette[static_cast<std::size_t>(kWaxFirst + i)] =
            Ramp(i / double(kWaxCount - 1), wax, 3);
    for (int i = 0; i < kWickCount; ++i)
        clip.palette[static_cast<std::size_t>(kWickFirst + i)] =
            Ramp(i / double(kWickCount - 1), wick, 3);
    for (int i = 0; i < kBrassCount; ++i)
        clip.palette[static_cast<std::size_t>(kBrassFirst + i)] =
            Ramp(i / double(kBrassCount - 1), brass, 3);
}

std::uint8_t Level(int first, int count, double t) {
    // Rounds to the nearest entry of the range; for example, flame with t = 0.5 gives lround(31.5)
    // = 32, which is index 33.
    int i = static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * (count - 1)));
    return static_cast<std::uint8_t>(first + i);
}

// Cylinder shading lit from the upper left: t is the position across (0 ... 1).
double Shade(double t) {
    // Brightest at t = 0.32, falling to 0 more than about 0.645 away from that point.
    return std::clamp(1.0 - std::abs(t - 0.32) * 1.55, 0.0, 1.0);
}

constexpr double kCx = 26.0;  // centre line of candle and flame

void DrawStill(std::vector<std::uint8_t>& px) {
    auto put = [&](int x, int y, std::uint8_t v) {
        // Drawing outside the frame is silently clipped.
        if (x >= 0 && y >= 0 && x < int(kCandleWidth) && y < int(kCandleHeight))
            px[static_cast<std::size_t>(y) * kCandleWidth + static_cast<std::size_t>(x)] = v;
    };
    // Brass dish: an ellipse rim over a low foot.
    for (int y = 60; y < 70; ++y)
        for (int x = 4; x < 49; ++x) {
            // Ellipse with half-axes of 22 and 4 pixels, centred on column 26 and row 63.
            double dx = (x + 0.5 - kCx - 0.5) / 22.0, dy = (y + 0.5 - 63.0) / 4.0;
            bool rim = dx * dx + dy * dy <= 1.0;
            // The foot is a trapezoid below row 63 that narrows by 0.6 pixels per row.
            bool foot = y >= 63 && std::abs(x + 0.5 - kCx - 0.5) <= 14.0 - (y - 63) * 0.6;
            if (rim || foot)
                put(x, y,
                    Level(kBrassFirst, kBrassCount, Shade((x - 4) / 44.0) * (rim ? 1.0 : 0.75)));
        }
    // Wax body with a slightly melted, brighter top.
    const int left = 18, right = 35, top = 38;
    // Rows 60 and 61 overlap the dish, so the wax is painted over its rim there.
    for (int y = top; y < 62; ++y)
        for (int x = left; x < right; ++x) {
            double t = (x + 0.5 - left) / double(right - left);
            // The top three rows get an extra 0.15 of brightness.
            double lit = Shade(t) * 0.85 + (y < top + 3 ? 0.15 : 0.0);
            put(x, y, Level(kWaxFirst, kWaxCount, lit));
        }
    // A drip down the front.
    for (int y = top; y < top + 9; ++y) put(22, y, Level(kWaxFirst, kWaxCount, 1.0));
}

void DrawFlame(std::vector<std::uint8_t>& px, unsigned frame) {
    // Four frames make one flicker; a slower sway runs over all eight.
    const double a = 2 * std::numbers::pi * (frame % 4) / 4.0;
    const double b = 2 * std::numbers::pi * frame / double(kCandleFrames);
    // The tip row moves between roughly 3 and 9.
    const double tip = 6.0 + 2.2 * std::sin(a) + 0.8 * std::sin(b);
    const double base = 36.0;
    const double halfWidth = 6.4 + 0.6 * std::cos(a);
    const double sway = 2.2 * std::sin(a + 0.8) + 0.7 * std::cos(b);
    for (int y = 0; y < int(kCandleHeight); ++y) {
        double v = (y + 0.5 - tip) / (base - tip);  // 0 at the tip, 1 at the base
        // Rows with v from 1 to 1.08 taper the width linearly to zero, so the base narrows into
        // the wick instead of ending flat.
        if (v <= 0 || v >= 1.08) continue;
        double vv = std::min(v, 1.0);
        double w = halfWidth * std::pow(std::sin(std::numbers::pi * std::pow(vv, 0.55)), 1.1);
        if (v > 1.0) w *= (1.08 - v) / 0.08;
        // The sway is full at the tip and zero at the base, so the flame bends while its foot
        // stays put.
        double centre = kCx + 0.5 + sway * (1 - vv) * (1 - vv);
        for (int x = 0; x < int(kCandleWidth); ++x) {
            // The max keeps w away from zero where the width vanishes at the ends of the flame.
            double d = std::abs(x + 0.5 - centre) / std::max(w, 0.01);
            if (d >= 1.0) continue;
            // Hottest in a core a little above the base, cooler towards the edges and tip.
            double core = std::exp(-std::pow((vv - 0.72) / 0.32, 2));
            // At the centre and at vv = 0.72, heat is 1 + 0.12 = 1.12, which Level clamps to the
            // brightest flame entry.
            double heat = (1 - d * d) * (0.45 + 0.55 * core) + 0.12 * (1 - d);
            std::size_t i =
                static_cast<std::size_t>(y) * kCandleWidth + static_cast<std::size_t>(x);
            // The loops stay inside the frame, so this writes directly without the clipping used
            // in DrawStill.
            px[i] = Level(kFlameFirst, kFlameCount, heat);
        }
    }
}

// The wick stands in the foot of the flame, so it is drawn over it.
void DrawWick(std::vector<std::uint8_t>& px) {
    // Seven rows, 31 to 37, in column 26.
    for (int y = 31; y < 38; ++y) {
        const double t = (y - 31) / 7.0;
        // The two top rows take the brightest, glowing wick colour, and the rows below darken
        // downwards from 0.6.
        px[static_cast<std::size_t>(y) * kCandleWidth + 26] =
            Level(kWickFirst, kWickCount, y < 33 ? 1.0 : 0.6 - t * 0.5);
    }
}

}  // namespace

PalettedClip MakeCandleClip() {
    PalettedClip clip;
    clip.width = kCandleWidth;
    clip.height = kCandleHeight;
    clip.microSecPerFrame = 111111;  // 9 frames a second
    clip.rle8 = true;
    clip.withIndex = true;
    FillPalette(clip);
    for (unsigned f = 0; f < kCandleFrames; ++f) {
        // A fresh buffer of index 0 for each frame, so no earlier flame is left behind.
        std::vector<std::uint8_t> px(std::size_t{kCandleWidth} * kCandleHeight, 0);
        DrawStill(px);
        DrawFlame(px, f);
        DrawWick(px);
        clip.frames.push_back(std::move(px));
    }
    return clip;
}

}  // namespace ovlanta::deck
