// Emblems of cards VIII to XIV.
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "tools/deck/emblems.h"
#include "tools/deck/paint_kit.h"

namespace ovlanta::deck {
namespace {

// Returns a full circle as a path so it can go through FillStroke like any other shape.
QPainterPath Circle(QPointF c, qreal r) {
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

// Builds a cup with its rim centred at rim. The bowl narrows to a stem at 0.85·w below the rim,
// the stem runs down to 1.15·w, and the foot spreads to 0.64·w wide at 1.28·w. For w 44 at
// (40,22), the rim spans x 18 to 62 and the foot ends near y 78.
QPainterPath Goblet(QPointF rim, qreal w) {
    QPainterPath path;
    path.moveTo(rim + QPointF(-w / 2, 0));
    path.cubicTo(rim + QPointF(-w / 2, w * 0.7), rim + QPointF(-w * 0.1, w * 0.75),
                 rim + QPointF(-w * 0.08, w * 0.85));
    path.lineTo(rim + QPointF(-w * 0.08, w * 1.15));
    path.lineTo(rim + QPointF(-w * 0.32, w * 1.28));
    path.lineTo(rim + QPointF(w * 0.32, w * 1.28));
    path.lineTo(rim + QPointF(w * 0.08, w * 1.15));
    path.lineTo(rim + QPointF(w * 0.08, w * 0.85));
    path.cubicTo(rim + QPointF(w * 0.1, w * 0.75), rim + QPointF(w / 2, w * 0.7),
                 rim + QPointF(w / 2, 0));
    path.closeSubpath();
    return path;
}

// Fills path with a sheen running across it from left to right (left edge,
// middle, right edge) and outlines it with a plain pen.
void FillSheen(QPainter& p, const QPainterPath& path, const QColor& left, const QColor& middle,
               const QColor& right, const QColor& line, qreal width) {
    // Taking the gradient's ends from the bounding box makes the sheen span the shape whatever its
    // size or position. The y values play no part in a horizontal gradient.
    const QRectF box = path.boundingRect();
    QLinearGradient sheen(box.left(), 0, box.right(), 0);
    sheen.setColorAt(0, left);
    sheen.setColorAt(0.5, middle);
    sheen.setColorAt(1, right);
    p.setBrush(sheen);
    p.setPen(QPen(line, width));
    p.drawPath(path);
}

}  // namespace

void EmblemStrength(QPainter& p, const CardPalette& c) {
    // The infinity sign over the sign of Leo, within a garland of roses.
    p.setBrush(Qt::NoBrush);
    const QPainterPath inf = Lemniscate(38, QPointF(0, -64));
    // The curve is stroked twice, 11 wide and then 6 wide on top, which leaves a 2.5-unit rim of
    // accent on each side.
    p.setPen(QPen(c.accent, 11, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(inf);
    p.setPen(QPen(QColor(0xf5, 0xc1, 0x42), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(inf);
    FillStroke(p, CenteredTextPath(Face::SansBold, QString(QChar(0x264C)), 100, QPointF(0, 16)),
               c.ink, c.accent, 1.5);
    for (int i = 0; i < 7; ++i) {
        // Angles from 0.18π to 0.82π have positive sines, so with y growing downward the seven
        // roses hang in an arc below the centre. i 0 falls at about (71,39) and i 3 at (0,78).
        qreal a = std::numbers::pi * (0.18 + 0.64 * i / 6.0);
        QPointF pt(84 * std::cos(a), 84 * std::sin(a) - 6);
        FillStroke(p, Circle(pt, 8), QColor(0xd8, 0x3a, 0x4a), QColor(0x8a, 0x16, 0x22), 1.5);
        FillStroke(p, Circle(pt, 3.4), QColor(0xf7, 0x8a, 0x94), Qt::black, 0);
    }
}

void EmblemHermit(QPainter& p, const CardPalette& c) {
    // A staff and the lantern with a six-pointed star of light.
    p.setPen(QPen(QColor(0x6b, 0x4a, 0x22), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(56, -88), QPointF(48, 92));
    QRadialGradient glow(QPointF(-8, 6), 80);
    glow.setColorAt(0, QColor(0xff, 0xe7, 0x8a, 230));
    glow.setColorAt(0.5, QColor(0xff, 0xc8, 0x3a, 90));
    // The last stop is fully transparent at radius 80, the same as the ellipse's radius, so the
    // glow has faded out by its edge.
    glow.setColorAt(1, QColor(0xff, 0xc8, 0x3a, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(-8, 6), 80, 80);

    p.setPen(QPen(c.ink, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(-8, -62), 9, 9);
    QPainterPath cap;
    cap.moveTo(-30, -32);
    cap.lineTo(-18, -52);
    cap.lineTo(2, -52);
    cap.lineTo(14, -32);
    cap.closeSubpath();
    FillStroke(p, cap, c.ink, c.ink, 2);
    QPainterPath glass;
    // The glass spans x -34 to 18 and y -32 to 38. It is centred on x -8, like the ring, the cap
    // and the star.
    glass.addRoundedRect(QRectF(-34, -32, 52, 70), 4, 4);
    const QColor flame(0xff, 0xd8, 0x5a);
    FillSheen(p, glass, flame, QColor(0xff, 0xf6, 0xc8), flame, c.ink, 4);
    FillStroke(p, StarPath(6, 20, 10).translated(-8, 3), c.accent, QColor(0xb0, 0x70, 0x00), 1.5);
    p.setPen(QPen(c.ink, 3));
    // These two short bars run inward along x -8 from the glass's top edge at y -32 and its bottom
    // edge at y 38.
    p.drawLine(QPointF(-8, -32), QPointF(-8, -16));
    p.drawLine(QPointF(-8, 22), QPointF(-8, 38));
    QPainterPath base;
    base.addRoundedRect(QRectF(-38, 38, 60, 12), 3, 3);
    FillStroke(p, base, c.ink, c.ink, 1);
}

void EmblemWheel(QPainter& p, const CardPalette& c) {
    QRadialGradient g(QPointF(0, 0), 80);
    g.setColorAt(0, Mix(c.accent, Qt::white, 0.6));
    g.setColorAt(1, c.accent);
    FillStroke(p, Circle(QPointF(0, 0), 78), QColor(0, 0, 0, 0), c.ink, 9);
    FillStroke(p, Circle(QPointF(0, 0), 56), Mix(c.light, c.accent, 0.25), c.ink, 4);
    p.setPen(QPen(c.ink, 5, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < 8; ++k) {
        qreal a = std::numbers::pi * k / 4;
        p.drawLine(QPointF(18 * std::cos(a), 18 * std::sin(a)),
                   QPointF(56 * std::cos(a), 56 * std::sin(a)));
    }
    p.setBrush(g);
    p.setPen(QPen(c.ink, 3));
    // The hub is drawn after the spokes so it covers their inner ends at radius 18.
    p.drawEllipse(QPointF(0, 0), 18, 18);
    // T A R O on the rim at the four quarters, and signs between them.
    const char* letters[] = {"T", "A", "R", "O"};
    for (int k = 0; k < 4; ++k) {
        // k 0 starts at -π/2, which is the top when y grows downward, and steps of π/2 go
        // clockwise: T at the top, A on the right, R at the bottom, O on the left. Radius 67 lies
        // midway between the 56 and 78 circles.
        qreal a = -std::numbers::pi / 2 + std::numbers::pi * k / 2;
        QPointF at(67 * std::cos(a), 67 * std::sin(a));
        FillStroke(p, Circle(at, 13), c.light, c.ink, 2);
        FillStroke(p, CenteredTextPath(Face::SerifBold, QString::fromLatin1(letters[k]), 18, at),
                   c.ink, Qt::black, 0);
        // Offsetting by π/4 puts each small star halfway between two letters.
        qreal b = a + std::numbers::pi / 4;
        FillStroke(p, StarPath(4, 8, 3).translated(67 * std::cos(b), 67 * std::sin(b)), c.accent,
                   c.ink, 1);
    }
}

void EmblemJustice(QPainter& p, const CardPalette& c) {
    // An upright sword holding the beam of the scales.
    QPainterPath blade;
    blade.moveTo(-7, 62);
    blade.lineTo(-7, -70);
    blade.lineTo(0, -90);
    blade.lineTo(7, -70);
    blade.lineTo(7, 62);
    blade.closeSubpath();
    FillSheen(p, blade, QColor(0xb8, 0xc0, 0xc8), QColor(0xf8, 0xfa, 0xfc),
              QColor(0x8a, 0x94, 0x9e), c.ink, 2.5);
    QPainterPath hilt;
    hilt.addRoundedRect(QRectF(-30, 60, 60, 10), 4, 4);
    hilt.addRect(QRectF(-5, 70, 10, 18));
    hilt.addEllipse(QPointF(0, 92), 7, 7);
    // simplified() unites the guard, grip and pommel so they are outlined as one piece.
    FillStroke(p, hilt.simplified(), c.accent, Mix(c.accent, Qt::black, 0.5), 2);

    p.setPen(QPen(c.ink, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-70, -40), QPointF(70, -40));
    FillStroke(p, Circle(QPointF(0, -40), 7), c.accent, c.ink, 2);
    for (int side = -1; side <= 1; side += 2) {
        // Each pan hangs from a beam end at x ±66. Its strings reach 58 below, and the quad curve,
        // with its control point 86 below, bottoms out 72 below the beam, at y 32. closeSubpath
        // then draws the pan's flat top.
        QPointF top(side * 66, -40);
        p.setPen(QPen(c.ink, 2));
        p.drawLine(top, top + QPointF(-22, 58));
        p.drawLine(top, top + QPointF(22, 58));
        QPainterPath pan;
        pan.moveTo(top + QPointF(-28, 58));
        pan.quadTo(top + QPointF(0, 86), top + QPointF(28, 58));
        pan.closeSubpath();
        FillStroke(p, pan, c.accent, Mix(c.accent, Qt::black, 0.5), 2.5);
    }
}

void EmblemHangedMan(QPainter& p, const CardPalette& c) {
    // The tau gallows and the man hanging by one foot, head haloed.
    QColor wood(0x7a, 0x52, 0x2a);
    QPainterPath tau;
    tau.addRect(QRectF(-76, -82, 152, 14));
    tau.addRect(QRectF(-72, -70, 12, 160));
    tau.addRect(QRectF(60, -70, 12, 160));
    // The crossbar and both posts overlap, so simplified() gives them a single outline. The
    // crossbar's underside at y -68 is where the rope at x 0 begins.
    FillStroke(p, tau.simplified(), wood, Mix(wood, Qt::black, 0.5), 2);
    for (int side = -1; side <= 1; side += 2) {
        p.setPen(QPen(QColor(0x3c, 0x8a, 0x3a), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(side * 66, -50), QPointF(side * 54, -40));
        p.drawLine(QPointF(side * 66, -10), QPointF(side * 78, -2));
    }
    p.setPen(QPen(QColor(0x8a, 0x6a, 0x3a), 3));
    p.drawLine(QPointF(0, -68), QPointF(0, -56));

    // The figure hangs head down, so the halo centres on the head at (0,50). Its outer stop keeps
    // the accent hue with alpha 0 at radius 26, the ellipse's own radius, so the halo fades out at
    // its rim.
    QRadialGradient halo(QPointF(0, 50), 26);
    halo.setColorAt(0, QColor(0xff, 0xf2, 0xa0));
    halo.setColorAt(0.6, c.accent);
    halo.setColorAt(1, QColor(c.accent.red(), c.accent.green(), c.accent.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(0, 50), 26, 26);

    // Red legs, the right one crossed behind the left to make a four.
    const QColor hose(0xc0, 0x2a, 0x2a);
    QPainterPath legs;
    // The bent leg runs from near the hip out to a knee at (24,-36) and back to the hanging leg.
    // It is drawn first, so the straight leg drawn after it sits over its ends.
    legs.moveTo(-2, -17);
    legs.lineTo(24, -36);
    legs.lineTo(2, -50);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Mix(hose, Qt::black, 0.35), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(legs);
    p.setPen(QPen(hose, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(0, -58), QPointF(0, -14));
    // Arms folded behind the back.
    p.setPen(QPen(c.ink, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath arms;
    arms.moveTo(-13, 30);
    arms.lineTo(-25, 12);
    arms.lineTo(-9, -6);
    arms.moveTo(13, 30);
    arms.lineTo(25, 12);
    arms.lineTo(9, -6);
    p.drawPath(arms);
    // The tunic is painted after the arms, so only the elbows at x ±25 show outside its edges.
    QPainterPath tunic;
    tunic.moveTo(-10, -16);
    tunic.lineTo(10, -16);
    tunic.lineTo(15, 34);
    tunic.lineTo(-15, 34);
    tunic.closeSubpath();
    FillStroke(p, tunic, Mix(c.ink, Qt::white, 0.15), Mix(c.ink, Qt::black, 0.4), 2);
    FillStroke(p, Circle(QPointF(0, 50), 12), QColor(0xf3, 0xd6, 0xb4), c.ink, 2.5);
}

void EmblemDeath(QPainter& p, const CardPalette& c) {
    // The scythe against a sun rising on the horizon: an end and a beginning.
    QRadialGradient sun(QPointF(0, 58), 60);
    sun.setColorAt(0, QColor(0xff, 0xe8, 0x9a));
    sun.setColorAt(1, QColor(0xe0, 0x8a, 0x1e));
    p.save();
    // Clipping at y 58, the horizon, hides the lower half of the rays and the sun so it appears to
    // rise. restore removes the clip before the horizon line and ground are drawn.
    p.setClipRect(QRectF(-120, -120, 240, 178));
    p.setPen(QPen(QColor(0xe0, 0x8a, 0x1e), 3));
    for (int i = 0; i < 9; ++i) {
        // Nine rays from π to 2π fan over the upper half circle in 22.5° steps. They run from
        // radius 58 to 80 around the sun's centre, leaving a 10-unit gap above the disk of radius
        // 48.
        qreal a = std::numbers::pi * (1.0 + i / 8.0);
        p.drawLine(QPointF(58 * std::cos(a), 58 + 58 * std::sin(a)),
                   QPointF(80 * std::cos(a), 58 + 80 * std::sin(a)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(0, 58), 48, 48);
    p.restore();
    p.setPen(QPen(c.ink, 3));
    p.drawLine(QPointF(-110, 58), QPointF(110, 58));
    QLinearGradient ground(0, 58, 0, 110);
    ground.setColorAt(0, c.accent);
    ground.setColorAt(1, c.ink);
    p.fillRect(QRectF(-110, 60, 220, 60), ground);

    QColor haft(0x4a, 0x32, 0x1c);
    p.setPen(QPen(haft, 8, Qt::SolidLine, Qt::RoundCap));
    // The haft's upper end at (30,-82) is also where the blade path starts, so the two stay joined
    // only while these points match.
    p.drawLine(QPointF(-48, 92), QPointF(30, -82));
    p.setPen(QPen(haft, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-14, 14), QPointF(-30, 2));
    QPainterPath blade;
    blade.moveTo(30, -82);
    blade.cubicTo(-10, -100, -70, -82, -92, -38);
    blade.cubicTo(-62, -66, -14, -78, 24, -66);
    blade.closeSubpath();
    QLinearGradient steel(-90, -40, 20, -90);
    steel.setColorAt(0, QColor(0xf2, 0xf2, 0xf4));
    steel.setColorAt(1, QColor(0x88, 0x8c, 0x94));
    p.setBrush(steel);
    p.setPen(QPen(c.ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(blade);
}

void EmblemTemperance(QPainter& p, const CardPalette& c) {
    // Water poured from one cup into the other, under a rising sun.
    FillStroke(p, StarPath(12, 18, 11).translated(0, -76), QColor(0xf2, 0xb7, 0x05),
               QColor(0xc2, 0x80, 0x00), 1.5);
    QPainterPath stream;
    stream.moveTo(-40, -34);
    stream.cubicTo(-4, -30, 30, -2, 36, 22);
    // The gradient runs between the stream's own endpoints, so the colour changes along the pour.
    QLinearGradient water(-40, -34, 36, 22);
    water.setColorAt(0, QColor(0x9a, 0xdc, 0xf5));
    water.setColorAt(1, QColor(0x2b, 0x8c, 0xc4));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(water), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(stream);
    p.save();
    // The pouring cup is drawn in a local frame at (-50,-48) tilted by -48°. save/restore keep
    // that transform from reaching the upright cup.
    p.translate(-50, -48);
    p.rotate(-48);
    FillStroke(p, Goblet(QPointF(0, 0), 40), c.accent, Mix(c.accent, Qt::black, 0.45), 2.5);
    p.restore();
    // The upright cup's rim spans x 18 to 62 at y 22, catching the stream that ends at (36,22).
    // The line just below the rim marks the water inside.
    FillStroke(p, Goblet(QPointF(40, 22), 44), c.ink, Mix(c.ink, Qt::black, 0.45), 2.5);
    p.setPen(QPen(QColor(0x9a, 0xdc, 0xf5), 2.5));
    p.drawLine(QPointF(22, 24), QPointF(58, 24));
}

}  // namespace ovlanta::deck
