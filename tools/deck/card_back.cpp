/*
 * Paints the card back on the same 300 x 544 canvas as the faces, multiplied by the device pixel
 * ratio, and passes it to ScaleCanvas for the picture size. DrawBack lays down, in this order, a
 * radial night gradient, the clipped lattice, the gold frame, and a central oval with rosettes and
 * a ring of stars, then adds corner fans; each layer covers the one before. DrawLattice and
 * DrawRosette save and restore the painter, so their clip and translation do not carry into later
 * layers.
 */
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "tools/deck/card_face.h"
#include "tools/deck/deck_cards.h"
#include "tools/deck/paint_kit.h"

namespace ovlanta::deck {
namespace {

// Everything on the back is symmetric about both centre lines, so a card
// shows no up or down from behind.
constexpr qreal kW = 300;
constexpr qreal kH = 544;
const QColor kNight(0x14, 0x12, 0x3a);
const QColor kDusk(0x2e, 0x2a, 0x6e);

void DrawLattice(QPainter& p) {
    p.save();
    QPainterPath clip;
    // The clip is the rounded rectangle that the fine gold line in DrawBack later strokes, so that
    // line covers the lattice's cut edge.
    clip.addRoundedRect(QRectF(22, 22, kW - 44, kH - 44), 8, 8);
    p.setClipPath(clip);
    p.setPen(QPen(QColor(0x6c, 0x62, 0xb8, 110), 1.6));
    const qreal step = 34;
    const QPointF centre(kW / 2, kH / 2);
    // Diagonals through the card's centre, so the grid mirrors exactly.
    for (int k = -30; k <= 30; ++k) {
        const QPointF c = centre + QPointF(0, k * step);
        p.drawLine(c + QPointF(-400, -400), c + QPointF(400, 400));
        p.drawLine(c + QPointF(-400, 400), c + QPointF(400, -400));
    }
    // A bead where the diagonals cross.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd4, 0xaf, 0x37, 120));
    // Diagonal k1 of the first family and k2 of the second cross at (k2 - k1, k1 + k2) times 17
    // from the centre. The sum of those is 2 * k2, so only even i + j lands on a crossing: i = 1,
    // j = 1 is where k1 = 0 meets k2 = 1, at (17, 17).
    for (int i = -10; i <= 10; ++i)
        for (int j = -10; j <= 10; ++j)
            if ((i + j) % 2 == 0) p.drawEllipse(centre + QPointF(i, j) * (step / 2), 1.8, 1.8);
    p.restore();
}

void DrawRosette(QPainter& p, QPointF centre, qreal r) {
    p.save();
    p.translate(centre);
    QRadialGradient halo(0, 0, r * 1.3);
    halo.setColorAt(0, QColor(0xfb, 0xe7, 0xa1, 200));
    halo.setColorAt(0.6, QColor(0x6c, 0x62, 0xb8, 120));
    halo.setColorAt(1, QColor(0x6c, 0x62, 0xb8, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(0, 0), r * 1.3, r * 1.3);
    FillStroke(p, StarPath(8, r, r * 0.55), kNight, Gold(), r * 0.05);
    FillStroke(p, StarPath(8, r * 0.78, r * 0.42, 22.5), Gold(), GoldDark(), r * 0.03);
    p.setBrush(kNight);
    p.setPen(QPen(GoldLight(), r * 0.04));
    p.drawEllipse(QPointF(0, 0), r * 0.34, r * 0.34);
    FillStroke(p, StarPath(4, r * 0.26, r * 0.08), GoldLight(), GoldDark(), 0);
    p.restore();
}

}  // namespace

QImage DrawBack(Picture kind, int ratio) {
    const bool compact = kind == Picture::Small;
    QImage canvas(static_cast<int>(kW) * ratio, static_cast<int>(kH) * ratio,
                  QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(ratio, ratio);

    QRadialGradient g(kW / 2, kH / 2, kH * 0.6);
    g.setColorAt(0, kDusk);
    g.setColorAt(1, kNight);
    p.fillRect(QRectF(0, 0, kW, kH), g);
    DrawLattice(p);

    // Frame: a gold band and a fine inner line.
    const qreal band = compact ? 10 : 8;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Gold(), band));
    // The rectangle is inset by half the band plus 2 because the stroke is centred on its edge,
    // which puts the stroke's outer edge 2 units inside the canvas. With band 8 the path runs from
    // x = 6 to x = 294.
    p.drawRoundedRect(QRectF(band / 2 + 2, band / 2 + 2, kW - band - 4, kH - band - 4), 14, 14);
    p.setPen(QPen(GoldLight(), compact ? 3 : 2));
    p.drawRoundedRect(QRectF(22, 22, kW - 44, kH - 44), 8, 8);

    // Central oval with the large rosette and a ring of small stars.
    p.setPen(QPen(Gold(), compact ? 5 : 3));
    p.setBrush(QColor(0x14, 0x12, 0x3a, 200));
    p.drawEllipse(QPointF(kW / 2, kH / 2), 100, 150);
    DrawRosette(p, QPointF(kW / 2, kH / 2), 74);
    for (int i = 0; i < 12; ++i) {
        qreal a = 2 * std::numbers::pi * i / 12;
        // Sine for x and cosine for y start the ring at the bottom (i = 0 gives (150, 406)) and
        // keep it mirrored. The radii 86 and 134 sit inside the oval's 100 and 150. The last
        // StarPath argument, i * 30, is the angle a in degrees.
        QPointF pt(kW / 2 + 86 * std::sin(a), kH / 2 + 134 * std::cos(a));
        FillStroke(p, StarPath(5, 7, 3, i * 30.0).translated(pt), GoldLight(), GoldDark(), 0);
    }
    // Two smaller rosettes mirror each other above and below.
    DrawRosette(p, QPointF(kW / 2, 78), 34);
    DrawRosette(p, QPointF(kW / 2, kH - 78), 34);
    // Corner fans.
    const QPointF corners[] = {{36, 36}, {kW - 36, 36}, {36, kH - 36}, {kW - 36, kH - 36}};
    for (const QPointF& c : corners)
        FillStroke(p, StarPath(4, 12, 4).translated(c), Gold(), GoldDark(), 1);
    p.end();
    return ScaleCanvas(canvas, PictureSize(kind, ratio));
}

}  // namespace ovlanta::deck
