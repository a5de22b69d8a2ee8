// Emblems of cards XV to XXI and the Fool.
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "tools/deck/emblems.h"
#include "tools/deck/paint_kit.h"

namespace ovlanta::deck {
namespace {

// Converts a radius and an angle in degrees into a point about the origin. With y growing
// downward, 90° lies straight below and angles increase clockwise.
QPointF Polar(qreal r, qreal deg) {
    qreal a = deg * std::numbers::pi / 180;
    return {r * std::cos(a), r * std::sin(a)};
}

// Makes a teardrop with its point at tip and its round end 1.6·size below it. The second curve
// returns to tip, which closes the outline without closeSubpath. Size 7 gives a drop 11.2 tall.
QPainterPath Drop(QPointF tip, qreal size) {
    QPainterPath path;
    path.moveTo(tip);
    path.cubicTo(tip + QPointF(size * 0.6, size), tip + QPointF(size * 0.6, size * 1.6),
                 tip + QPointF(0, size * 1.6));
    path.cubicTo(tip + QPointF(-size * 0.6, size * 1.6), tip + QPointF(-size * 0.6, size), tip);
    return path;
}

}  // namespace

void EmblemDevil(QPainter& p, const CardPalette& c) {
    // Horns over a ring holding the reversed pentagram.
    for (int side = -1; side <= 1; side += 2) {
        QPainterPath horn;
        // side mirrors the horn, so the same coordinates give the left horn for -1 and the right
        // horn for 1.
        horn.moveTo(side * 26, -62);
        horn.cubicTo(side * 46, -80, side * 60, -92, side * 74, -98);
        horn.cubicTo(side * 64, -80, side * 54, -62, side * 46, -50);
        horn.closeSubpath();
        FillStroke(p, horn, QColor(0xd9, 0xc6, 0xa0), c.accent, 2.5);
    }
    QRadialGradient fire(QPointF(0, 4), 70);
    fire.setColorAt(0, QColor(0xff, 0xb0, 0x40));
    fire.setColorAt(1, QColor(0xb0, 0x1e, 0x0e));
    p.setBrush(fire);
    p.setPen(QPen(c.accent, 5));
    p.drawEllipse(QPointF(0, 4), 64, 64);
    QPolygonF points;
    // Vertices step 144° from 90°, joining every second point of a pentagon. i 0 is the lowest
    // point, (0,62) after the shift, so one point faces down. i 5 lands on 810°, the same point
    // again, which closes the star.
    for (int i = 0; i <= 5; ++i) points << Polar(58, 90 + i * 144) + QPointF(0, 4);
    QPainterPath star;
    star.addPolygon(points);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.accent, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(star);
    // Chains below the ring.
    p.setPen(QPen(QColor(0x5a, 0x5a, 0x60), 3));
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 3; ++k) p.drawEllipse(QPointF(side * 40, 76 + k * 10), 4, 6);
}

void EmblemTower(QPainter& p, const CardPalette& c) {
    QPainterPath tower;
    tower.moveTo(-34, 96);
    tower.lineTo(-26, -42);
    // Each k adds one merlon 7 wide and a 7-wide gap. For k 0 the outline rises at x -26 to y -54
    // and drops again at -19. After k 3 it stands at (30,-42), and the lineTo after the loop
    // raises a last merlon at the right edge.
    for (int k = 0; k < 4; ++k) {
        qreal x = -26 + k * 14;
        tower.lineTo(x, -54);
        tower.lineTo(x + 7, -54);
        tower.lineTo(x + 7, -42);
        tower.lineTo(x + 14, -42);
    }
    tower.lineTo(30, -54);
    tower.lineTo(34, 96);
    tower.closeSubpath();
    QLinearGradient stone(-34, 0, 34, 0);
    stone.setColorAt(0, Mix(c.ink, Qt::white, 0.45));
    stone.setColorAt(1, Mix(c.ink, Qt::white, 0.1));
    p.setBrush(stone);
    p.setPen(QPen(Mix(c.ink, Qt::black, 0.4), 3));
    p.drawPath(tower);
    // Flames from the windows.
    const QPointF windows[] = {{-10, -14}, {12, 20}, {-8, 50}};
    for (const QPointF& w : windows) {
        QPainterPath flame;
        flame.moveTo(w + QPointF(-7, 8));
        flame.quadTo(w + QPointF(-10, -10), w + QPointF(0, -20));
        flame.quadTo(w + QPointF(10, -10), w + QPointF(7, 8));
        flame.closeSubpath();
        FillStroke(p, flame, QColor(0xff, 0x8a, 0x1a), QColor(0xb0, 0x2a, 0x0a), 1.5);
        // The dark window is painted over the flame's lower part, so the fire seems to rise out of
        // it: the flame spans w.y -20 to +8 and the window -2 to +8.
        p.fillRect(QRectF(w.x() - 6, w.y() - 2, 12, 10), QColor(0x2a, 0x16, 0x10));
    }
    // The crown knocked off the top.
    p.save();
    p.translate(-46, -72);
    p.rotate(-28);
    QPainterPath crown;
    crown.moveTo(-18, 8);
    crown.lineTo(-22, -12);
    crown.lineTo(-8, -2);
    crown.lineTo(0, -16);
    crown.lineTo(8, -2);
    crown.lineTo(22, -12);
    crown.lineTo(18, 8);
    crown.closeSubpath();
    FillStroke(p, crown, c.accent, Mix(c.accent, Qt::black, 0.5), 2);
    p.restore();
    // The lightning bolt.
    QPainterPath bolt;
    bolt.moveTo(98, -70);
    bolt.lineTo(40, -44);
    bolt.lineTo(54, -40);
    bolt.lineTo(14, -26);
    bolt.lineTo(62, -52);
    bolt.lineTo(48, -56);
    bolt.lineTo(100, -80);
    bolt.closeSubpath();
    FillStroke(p, bolt, QColor(0xff, 0xe0, 0x40), c.accent, 2);
}

void EmblemStar(QPainter& p, const CardPalette& c) {
    // One great star and seven small ones over water.
    QLinearGradient water(0, 50, 0, 110);
    water.setColorAt(0, Mix(c.ink, Qt::white, 0.3));
    water.setColorAt(1, c.ink);
    QPainterPath waves;
    waves.moveTo(-110, 56);
    for (int k = 0; k < 8; ++k)
        waves.quadTo(-110 + k * 28 + 14, 48 + (k % 2) * 0, -110 + (k + 1) * 28, 56);
    waves.lineTo(110, 120);
    waves.lineTo(-110, 120);
    waves.closeSubpath();
    FillStroke(p, waves, QColor(0, 0, 0, 0), c.ink, 0);
    p.fillPath(waves, water);
    QRadialGradient glow(QPointF(0, -14), 66);
    glow.setColorAt(0, QColor(0xff, 0xf6, 0xc8));
    glow.setColorAt(1, c.accent);
    p.setBrush(glow);
    p.setPen(QPen(Mix(c.accent, Qt::black, 0.4), 2.5));
    // Both star paths share the centre (0,-14) and are drawn with the same gradient and pen, the
    // second over the first.
    p.drawPath(StarPath(8, 58, 22).translated(0, -14));
    p.drawPath(StarPath(8, 36, 16, 22.5).translated(0, -14));
    const QPointF small[] = {{-76, -40}, {76, -40}, {-62, -82}, {62, -82},
                             {-84, 8},   {84, 8},   {0, -92}};
    for (const QPointF& s : small)
        FillStroke(p, StarPath(8, 12, 5).translated(s), QColor(0xfa, 0xfc, 0xff), c.ink, 1.5);
}

void EmblemMoon(QPainter& p, const CardPalette& c) {
    // The moon with its rays and falling dew over two towers.
    QColor moon(0xf3, 0xe2, 0x8c);
    // Sixteen rays, one every 22.5°, alternate between tips at radius 64 for even i and 56 for odd
    // i. Each base spans ±4° at radius 42, just outside the disk of radius 38.
    for (int i = 0; i < 16; ++i) {
        QPainterPath ray;
        ray.moveTo(Polar(42, i * 22.5 - 4));
        ray.lineTo(Polar(i % 2 ? 56 : 64, i * 22.5));
        ray.lineTo(Polar(42, i * 22.5 + 4));
        ray.closeSubpath();
        // Polar works about the origin, so each ray is moved to the moon's centre at (0,-34)
        // afterwards.
        FillStroke(p, ray.translated(0, -34), moon, Mix(moon, Qt::black, 0.4), 1);
    }
    QRadialGradient disk(QPointF(-8, -42), 44);
    disk.setColorAt(0, QColor(0xff, 0xfb, 0xe0));
    disk.setColorAt(1, moon);
    p.setBrush(disk);
    p.setPen(QPen(Mix(moon, Qt::black, 0.4), 2.5));
    p.drawEllipse(QPointF(0, -34), 38, 38);
    QPainterPath full;
    full.addEllipse(QPointF(0, -34), 30, 30);
    QPainterPath bite;
    bite.addEllipse(QPointF(14, -40), 26, 26);
    // The bite circle is offset 14 right and 6 up from the inner disk, so subtracting it leaves a
    // crescent on the left.
    FillStroke(p, full.subtracted(bite), QColor(0xe0, 0xc2, 0x50), Mix(moon, Qt::black, 0.5), 1.5);
    for (int side = -1; side <= 1; side += 2) {
        QPainterPath tower;
        tower.addRect(QRectF(side * 70 - 14, 36, 28, 70));
        tower.addRect(QRectF(side * 70 - 18, 28, 36, 10));
        FillStroke(p, tower.simplified(), c.ink, Mix(c.ink, Qt::black, 0.4), 2);
        p.fillRect(QRectF(side * 70 - 4, 48, 8, 12), moon);
    }
    QPainterPath road;
    road.moveTo(-10, 110);
    road.cubicTo(-20, 80, 20, 70, 0, 30);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.accent, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(road);
    const QPointF drops[] = {{-44, 18}, {-22, 30}, {22, 30}, {44, 18}};
    for (const QPointF& d : drops) FillStroke(p, Drop(d, 7), moon, Mix(moon, Qt::black, 0.4), 1);
}

void EmblemSun(QPainter& p, const CardPalette& c) {
    // There are 24 rays, one every 15°. Even i are straight spikes to radius 92 with bases ±5°
    // wide; odd i are shorter curved rays to radius 72. All start at radius 46, which the disk
    // drawn afterwards covers.
    for (int i = 0; i < 24; ++i) {
        QPainterPath ray;
        if (i % 2 == 0) {
            ray.moveTo(Polar(46, i * 15 - 5));
            ray.lineTo(Polar(92, i * 15));
            ray.lineTo(Polar(46, i * 15 + 5));
        } else {
            ray.moveTo(Polar(46, i * 15 - 3));
            ray.quadTo(Polar(62, i * 15 + 8), Polar(72, i * 15));
            ray.quadTo(Polar(62, i * 15 - 8), Polar(46, i * 15 + 3));
        }
        ray.closeSubpath();
        // Colours alternate with i as well, so every straight ray is filled with accent and every
        // curved one with ink.
        FillStroke(p, ray, i % 2 ? c.ink : c.accent, Mix(c.ink, Qt::black, 0.3), 1.5);
    }
    QRadialGradient disk(QPointF(-12, -12), 60);
    disk.setColorAt(0, QColor(0xff, 0xfb, 0xd8));
    disk.setColorAt(0.6, c.accent);
    disk.setColorAt(1, c.ink);
    p.setBrush(disk);
    p.setPen(QPen(Mix(c.ink, Qt::black, 0.3), 3));
    p.drawEllipse(QPointF(0, 0), 46, 46);
    FillStroke(p, StarPath(12, 26, 16), QColor(0xff, 0xf0, 0x9a), Mix(c.ink, Qt::black, 0.2), 1.5);
}

void EmblemJudgement(QPainter& p, const CardPalette& c) {
    // Rays from above, the trumpet with its banner, an open tomb below.
    p.setPen(QPen(QColor(0xf2, 0xc0, 0x40, 170), 4));
    // Ray tops step 15 apart from x -60 and their lower ends 22 apart from x -90, so the nine rays
    // fan out as they come down.
    for (int i = 0; i < 9; ++i) p.drawLine(QPointF(-60 + 15 * i, -100), QPointF(-90 + 22 * i, -20));
    QPainterPath cloud;
    for (int k = 0; k < 5; ++k) cloud.addEllipse(QPointF(-64 + 32 * k, -88), 24, 16);
    // simplified() merges the five overlapping ellipses into one cloud outline.
    FillStroke(p, cloud.simplified(), QColor(0xf4, 0xf1, 0xf8), Mix(c.ink, Qt::white, 0.5), 2);

    p.save();
    // The trumpet and its banner share one frame turned 28° about (-8,-28). The banner's top edge
    // at y 4 meets the horn's lower edge, so the two stay together under the rotation.
    p.translate(-8, -28);
    p.rotate(28);
    QPainterPath horn;
    horn.moveTo(-70, -4);
    horn.lineTo(34, -4);
    horn.quadTo(46, -4, 58, -20);
    horn.lineTo(58, 20);
    horn.quadTo(46, 4, 34, 4);
    horn.lineTo(-70, 4);
    horn.closeSubpath();
    QLinearGradient brass(0, -20, 0, 20);
    brass.setColorAt(0, QColor(0xff, 0xe9, 0x9a));
    brass.setColorAt(1, c.accent);
    p.setBrush(brass);
    p.setPen(QPen(Mix(c.accent, Qt::black, 0.5), 2.5));
    p.drawPath(horn);
    QPainterPath flag;
    flag.addRect(QRectF(-30, 4, 40, 34));
    FillStroke(p, flag, Qt::white, c.ink, 2);
    // Two red bars on the white banner form a cross: the upright at x -13 to -7 and the crossbar
    // at y 18 to 24.
    p.fillRect(QRectF(-13, 6, 6, 30), QColor(0xc0, 0x1e, 0x2a));
    p.fillRect(QRectF(-28, 18, 36, 6), QColor(0xc0, 0x1e, 0x2a));
    p.restore();

    // Three figures rise from the open tomb with their arms raised.
    const QColor skin(0xf3, 0xd6, 0xb4);
    for (int k = -1; k <= 1; ++k) {
        const qreal x = k * 28;
        // The middle figure is lifted 6 units above the outer two at x ±28.
        const qreal lift = k == 0 ? 6 : 0;
        p.setPen(QPen(Mix(skin, Qt::black, 0.25), 4.5, Qt::SolidLine, Qt::RoundCap));
        // The arms are drawn before the torso and head so the shoulders are covered.
        p.drawLine(QPointF(x - 6, 52 - lift), QPointF(x - 15, 28 - lift));
        p.drawLine(QPointF(x + 6, 52 - lift), QPointF(x + 15, 28 - lift));
        QPainterPath torso;
        torso.addRoundedRect(QRectF(x - 7, 46 - lift, 14, 24), 5, 5);
        FillStroke(p, torso, skin, Mix(skin, Qt::black, 0.35), 1.5);
        QPainterPath head;
        head.addEllipse(QPointF(x, 38 - lift), 7, 7);
        FillStroke(p, head, skin, Mix(skin, Qt::black, 0.35), 1.5);
    }
    // The tomb is painted after the figures, from y 62 down, hiding their torsos below that line
    // so they seem to rise out of it.
    QPainterPath tomb;
    tomb.addRect(QRectF(-52, 62, 104, 40));
    FillStroke(p, tomb, c.ink, Mix(c.ink, Qt::black, 0.5), 2.5);
    p.save();
    // The lid turns -24° about the tomb's top-left corner, so it stands open.
    p.translate(-52, 62);
    p.rotate(-24);
    QPainterPath lid;
    lid.addRect(QRectF(-4, -10, 40, 9));
    FillStroke(p, lid, Mix(c.ink, Qt::white, 0.3), Mix(c.ink, Qt::black, 0.5), 2);
    p.restore();
}

void EmblemWorld(QPainter& p, const CardPalette& c) {
    // A laurel wreath tied with ribbons around a star.
    const qreal rx = 58, ry = 84;
    for (int i = 0; i < 36; ++i) {
        // Points follow an ellipse 58 wide and 84 tall, with x taken from sin and y from cos, so i
        // 0 is the bottom (0,84) and i 18 the top.
        qreal t = 2 * std::numbers::pi * i / 36;
        // cos 10° is about 0.9848, just under the bound, so only i 0 and i 18 are skipped, which
        // leaves the gaps where the bows sit.
        if (std::abs(std::cos(t)) > 0.985) continue;  // room for the ribbons
        QPointF at(rx * std::sin(t), ry * std::cos(t));
        // The tangent is the derivative of the position with respect to t, and atan2 turns it into
        // degrees for rotate().
        QPointF tangent(rx * std::cos(t), -ry * std::sin(t));
        qreal deg = std::atan2(tangent.y(), tangent.x()) * 180 / std::numbers::pi;
        for (int side = -1; side <= 1; side += 2) {
            p.save();
            p.translate(at);
            p.rotate(deg + side * 35);
            QPainterPath leaf;
            leaf.moveTo(0, 0);
            leaf.quadTo(8, -7, 18, 0);
            leaf.quadTo(8, 7, 0, 0);
            FillStroke(p, leaf, i % 2 ? c.ink : Mix(c.ink, Qt::white, 0.3),
                       Mix(c.ink, Qt::black, 0.4), 1);
            p.restore();
        }
    }
    for (int end = -1; end <= 1; end += 2) {
        QPainterPath bow;
        bow.moveTo(0, end * ry);
        // There are two loops, one to each side, and both start and end at the ellipse's top or
        // bottom point.
        bow.cubicTo(-22, end * (ry - 16), -22, end * (ry + 16), 0, end * ry);
        bow.cubicTo(22, end * (ry - 16), 22, end * (ry + 16), 0, end * ry);
        FillStroke(p, bow, QColor(0xc0, 0x24, 0x3a), QColor(0x7a, 0x10, 0x1e), 2);
    }
    QRadialGradient glow(QPointF(0, 0), 50);
    glow.setColorAt(0, QColor(0xff, 0xf8, 0xd0));
    glow.setColorAt(1, c.accent);
    p.setBrush(glow);
    p.setPen(QPen(Mix(c.accent, Qt::black, 0.5), 2));
    p.drawPath(StarPath(7, 40, 18));
    p.setBrush(QColor(0x2e, 0x7d, 0xc4));
    p.setPen(QPen(QColor(0x1a, 0x4a, 0x7a), 2));
    p.drawEllipse(QPointF(0, 2), 12, 12);
}

void EmblemFool(QPainter& p, const CardPalette& c) {
    // The jester's cap with its three bells.
    const QColor colors[3] = {c.ink, c.accent, c.ink};
    const QPointF tips[3] = {{-74, -30}, {0, -86}, {74, -30}};
    for (int k = 0; k < 3; ++k) {
        QPainterPath horn;
        // The horn bases start at x -52, -18 and 16, each 38 wide at y 40, and each curves up to
        // its own tip.
        qreal x0 = -52 + k * 34;
        horn.moveTo(x0, 40);
        horn.cubicTo(x0 - 6, 0, tips[k].x() * 0.5, tips[k].y() * 0.6, tips[k].x(), tips[k].y());
        horn.cubicTo(tips[k].x() * 0.4 + 18, tips[k].y() * 0.4 + 6, x0 + 36, 10, x0 + 38, 40);
        horn.closeSubpath();
        FillStroke(p, horn, colors[k], Mix(colors[k], Qt::black, 0.45), 2.5);
    }
    // The bells are drawn after the horns so they sit over the tips. The gradient centre lies 3 up
    // and 3 left of each bell's centre, giving it a highlight.
    for (const QPointF& t : tips) {
        QRadialGradient bell(t - QPointF(3, 3), 12);
        bell.setColorAt(0, QColor(0xff, 0xf4, 0xb0));
        bell.setColorAt(1, QColor(0xd4, 0xa0, 0x10));
        p.setBrush(bell);
        p.setPen(QPen(QColor(0x8a, 0x62, 0x00), 2));
        p.drawEllipse(t, 10, 10);
    }
    QPainterPath band;
    // The band spans y 36 to 58 and so covers the horn bases at y 40.
    band.addRoundedRect(QRectF(-60, 36, 120, 22), 8, 8);
    FillStroke(p, band, QColor(0xf2, 0xc4, 0x30), QColor(0x8a, 0x62, 0x00), 2.5);
    // Five studs sit at x -44 to 44 in steps of 22, on the band's middle line at y 47.
    for (int k = -2; k <= 2; ++k)
        FillStroke(p, StarPath(4, 6, 2.5).translated(k * 22, 47), c.ink, Qt::black, 0);
    // The white rose of innocence.
    for (int k = 0; k < 5; ++k)
        FillStroke(
            p,
            [&] {
                QPainterPath e;
                // Five petals of radius 7 sit 7 from the flower's centre (0,80), one every 72°
                // starting at -90°, which is straight up.
                e.addEllipse(QPointF(0, 80) + Polar(7, k * 72 - 90), 7, 7);
                return e;
            }(),
            QColor(0xff, 0xff, 0xff), QColor(0xb0, 0xb0, 0xb0), 1.2);
    // The yellow heart is drawn last so it covers the point where the petals meet.
    FillStroke(
        p,
        [] {
            QPainterPath e;
            e.addEllipse(QPointF(0, 80), 4, 4);
            return e;
        }(),
        QColor(0xf2, 0xc4, 0x30), Qt::black, 0);
}

}  // namespace ovlanta::deck
