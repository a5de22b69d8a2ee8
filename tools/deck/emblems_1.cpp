// Emblems of cards I to VII.
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

#include "tools/deck/emblems.h"
#include "tools/deck/paint_kit.h"

namespace ovlanta::deck {
namespace {

// Builds a heart whose notch sits at top and whose point lies 0.8·h below it, with the lobes
// reaching w/2 to each side. For top (-22,-6), w 78 and h 96, the outline spans x -61 to 17 and
// its point is at y 70.8.
QPainterPath Heart(QPointF top, qreal w, qreal h) {
    QPainterPath path;
    path.moveTo(top);
    path.cubicTo(top + QPointF(0, -h * 0.35), top + QPointF(-w / 2, -h * 0.45),
                 top + QPointF(-w / 2, h * 0.05));
    path.cubicTo(top + QPointF(-w / 2, h * 0.45), top + QPointF(-w * 0.1, h * 0.6),
                 top + QPointF(0, h * 0.8));
    path.cubicTo(top + QPointF(w * 0.1, h * 0.6), top + QPointF(w / 2, h * 0.45),
                 top + QPointF(w / 2, h * 0.05));
    // The last curve ends back at top, so closeSubpath adds no visible segment and the notch stays
    // sharp.
    path.cubicTo(top + QPointF(w / 2, -h * 0.45), top + QPointF(0, -h * 0.35), top);
    path.closeSubpath();
    return path;
}

// Outlines a path in two colours. A pen 5 units wider is drawn first and the inner pen over it,
// which leaves 2.5 units of the outer colour on each side: width 7 gives a 12-unit outer stroke.
// The brush is cleared so closed paths stay hollow, and the pen and brush stay set for whatever
// the caller draws next.
void StrokeTwice(QPainter& p, const QPainterPath& path, const QColor& outer, const QColor& inner,
                 qreal width) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(outer, width + 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(inner, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

}  // namespace

void EmblemMagician(QPainter& p, const CardPalette& c) {
    // The infinity curve sits high, centred at y -62, above the glyph that fills the middle.
    StrokeTwice(p, Lemniscate(44, QPointF(0, -62)), c.ink, c.accent, 7);
    FillStroke(p, CenteredTextPath(Face::Sans, QString(QChar(0x263F)), 118, QPointF(0, 18)), c.ink,
               Mix(c.ink, Qt::black, 0.4), 1.5);
    // Four points of light for the four elements on the magician's table.
    const QPointF dots[] = {{-70, 30}, {70, 30}, {-58, 72}, {58, 72}};
    // Each small star is built at the origin and moved with translated(), so one StarPath shape
    // serves all four positions.
    for (const QPointF& d : dots)
        FillStroke(p, StarPath(4, 11, 3.5).translated(d), c.accent, c.ink, 1);
}

void EmblemPriestess(QPainter& p, const CardPalette& c) {
    // The dark and the light pillar.
    const QColor pillar[2] = {c.ink, QColor(0xfa, 0xfa, 0xff)};
    const char* letter[2] = {"B", "J"};
    // i 0 is the dark pillar at x -64 and i 1 the light one at x 64. Each letter is filled with
    // the other pillar's colour so it stands out against its own shaft.
    for (int i = 0; i < 2; ++i) {
        qreal x = i == 0 ? -64 : 64;
        QRectF shaft(x - 14, -62, 28, 140);
        // The lambda builds the rectangle path in place because FillStroke is handed a path.
        FillStroke(
            p,
            [&] {
                QPainterPath r;
                r.addRect(shaft);
                return r;
            }(),
            pillar[i], c.ink, 2.5);
        QPainterPath cap;
        // The capital spans y -76 to -60 and so overlaps the shaft's top at -62, leaving no gap
        // between them.
        cap.addRoundedRect(QRectF(x - 20, -76, 40, 16), 4, 4);
        FillStroke(p, cap, pillar[i], c.ink, 2.5);
        FillStroke(
            p,
            CenteredTextPath(Face::SerifBold, QString::fromLatin1(letter[i]), 26, QPointF(x, -36)),
            pillar[1 - i], Qt::black, 0);
    }
    // The triple moon: waxing, full and waning.
    p.setPen(QPen(c.ink, 3));
    // The gradient's centre lies up and left of the disk's centre, so the lightest spot of the
    // full moon falls towards its top-left.
    QRadialGradient full(QPointF(-8, -8), 34);
    full.setColorAt(0, Qt::white);
    full.setColorAt(1, c.accent);
    p.setBrush(full);
    p.drawEllipse(QPointF(0, 0), 22, 22);
    // side -1 and 1 mirror the crescents. The bite circle lies 8 units nearer the centre than the
    // outer circle, so subtracting it leaves a crescent whose thick edge faces outward: for
    // example, an outer circle at x -34 minus a bite at -26.
    for (int side = -1; side <= 1; side += 2) {
        QPainterPath outer;
        outer.addEllipse(QPointF(side * 34, 0), 18, 18);
        QPainterPath bite;
        bite.addEllipse(QPointF(side * 26, 0), 15, 15);
        FillStroke(p, outer.subtracted(bite), c.accent, c.ink, 2.5);
    }
    // The scroll in her lap.
    QPainterPath scroll;
    scroll.addRoundedRect(QRectF(-26, 44, 52, 24), 8, 8);
    FillStroke(p, scroll, QColor(0xff, 0xfb, 0xee), c.ink, 2.5);
    FillStroke(p, CenteredTextPath(Face::SerifBold, QStringLiteral("TORA"), 15, QPointF(0, 56)),
               c.ink, Qt::black, 0);
}

void EmblemEmpress(QPainter& p, const CardPalette& c) {
    // A crown of twelve stars over the sign of Venus.
    for (int i = 0; i < 12; ++i) {
        // Angles run from 1.1π to 1.9π. With y growing downward their sines are negative, so the
        // twelve stars arc above the sign at radius 80 about (0,10). i 0 lands near (-76,-15) and
        // i 11 near (76,-15).
        qreal a = std::numbers::pi * (1.1 + 0.8 * i / 11.0);
        QPointF pt(80 * std::cos(a), 80 * std::sin(a) + 10);
        FillStroke(p, StarPath(5, 8, 3.4).translated(pt), QColor(0xe3, 0xb0, 0x2a), c.ink, 1);
    }
    p.setBrush(Qt::NoBrush);
    QPainterPath venus;
    venus.addEllipse(QPointF(0, -14), 34, 34);
    // moveTo opens a new subpath, so the stem starts at the circle's bottom (y 20) and is not
    // joined to the ellipse's last point.
    venus.moveTo(0, 20);
    venus.lineTo(0, 84);
    venus.moveTo(-26, 54);
    venus.lineTo(26, 54);
    StrokeTwice(p, venus, c.ink, c.accent, 11);
    // Ears of wheat at her feet.
    for (int side = -1; side <= 1; side += 2) {
        p.setPen(QPen(QColor(0xc9, 0x98, 0x2a), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(side * 48, 86), QPointF(side * 62, 30));
        for (int k = 0; k < 4; ++k) {
            // Kernels climb the stalk: k 0 sits at x side·50, y 72, and k 3 at x side·59, y 33.
            QPointF base(side * (50 + 3 * k), 72 - 13 * k);
            // save/restore stop each kernel's translate and rotate from adding onto the next one.
            p.save();
            p.translate(base);
            p.rotate(side * 20);
            FillStroke(
                p,
                [] {
                    QPainterPath e;
                    e.addEllipse(QPointF(-5, -4), 4, 8);
                    return e;
                }(),
                QColor(0xe8, 0xc1, 0x4a), QColor(0x9a, 0x70, 0x10), 1);
            FillStroke(
                p,
                [] {
                    QPainterPath e;
                    e.addEllipse(QPointF(5, -4), 4, 8);
                    return e;
                }(),
                QColor(0xe8, 0xc1, 0x4a), QColor(0x9a, 0x70, 0x10), 1);
            p.restore();
        }
    }
}

void EmblemEmperor(QPainter& p, const CardPalette& c) {
    QPainterPath crown;
    crown.moveTo(-52, -30);
    crown.lineTo(-60, -78);
    crown.lineTo(-30, -52);
    crown.lineTo(0, -88);
    crown.lineTo(30, -52);
    crown.lineTo(60, -78);
    crown.lineTo(52, -30);
    crown.closeSubpath();
    QLinearGradient g(0, -88, 0, -30);
    g.setColorAt(0, QColor(0xfb, 0xe0, 0x7a));
    g.setColorAt(1, c.accent);
    p.setBrush(g);
    p.setPen(QPen(c.ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(crown);
    QPainterPath band;
    band.addRoundedRect(QRectF(-54, -34, 108, 14), 3, 3);
    FillStroke(p, band, c.ink, c.ink, 1);
    // The pearls sit exactly on the crown's three tall points, so these coordinates must change
    // whenever the outline above changes.
    const QPointF tips[] = {{-60, -78}, {0, -88}, {60, -78}};
    for (const QPointF& t : tips) {
        p.setBrush(QColor(0xff, 0xf3, 0xc4));
        p.drawEllipse(t, 6, 6);
    }
    // Three gems sit on the band at x -30, 0 and 30, y -27, inside its -34 to -20 height: green in
    // the middle, red on either side.
    for (int i = -1; i <= 1; ++i) {
        p.setBrush(i == 0 ? QColor(0x2f, 0x8a, 0x4c) : QColor(0xc0, 0x24, 0x3a));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(i * 30, -27), 4, 4);
    }
    // The sign of Aries, the ram of the throne.
    FillStroke(p, CenteredTextPath(Face::SansBold, QString(QChar(0x2648)), 104, QPointF(0, 34)),
               c.ink, Mix(c.ink, Qt::black, 0.4), 1.5);
}

void EmblemHierophant(QPainter& p, const CardPalette& c) {
    // Two crossed keys behind the triple cross.
    for (int side = -1; side <= 1; side += 2) {
        p.save();
        p.rotate(side * 36);
        const QColor key = side < 0 ? QColor(0xe2, 0xb6, 0x3c) : QColor(0xcf, 0xd3, 0xdb);
        QPainterPath shaft;
        shaft.addRoundedRect(QRectF(-4.5, -40, 9, 112), 3, 3);
        shaft.addEllipse(QPointF(0, -54), 16, 16);
        QPainterPath hole;
        hole.addEllipse(QPointF(0, -54), 7, 7);
        QPainterPath bit;
        bit.addRect(QRectF(4, 52, 16, 8));
        bit.addRect(QRectF(4, 64, 12, 7));
        // The hole is subtracted before the bit is united, so the opening in the key's ring stays
        // open while the bit joins the shaft.
        FillStroke(p, shaft.subtracted(hole).united(bit), key, Mix(key, Qt::black, 0.55), 2);
        p.restore();
    }
    QPainterPath cross;
    cross.addRect(QRectF(-6, -86, 12, 174));
    cross.addRect(QRectF(-20, -66, 40, 11));
    cross.addRect(QRectF(-32, -42, 64, 11));
    cross.addRect(QRectF(-44, -18, 88, 11));
    // simplified() merges the four overlapping rectangles into one outline, so no stroke is drawn
    // where the bars cross the upright.
    FillStroke(p, cross.simplified(), c.accent, Mix(c.accent, Qt::black, 0.5), 2.5);
}

void EmblemLovers(QPainter& p, const CardPalette& c) {
    // A sun of blessing over two joined hearts.
    for (int i = 0; i < 12; ++i) {
        p.save();
        // Translating to the sun's centre before rotating turns each ray about that centre. Twelve
        // steps of 30° close the circle, and each ray starts at radius 22, just outside the disk
        // of radius 19.
        p.translate(0, -62);
        p.rotate(i * 30);
        FillStroke(
            p,
            [] {
                QPainterPath r;
                r.moveTo(-4, -22);
                r.lineTo(0, -36);
                r.lineTo(4, -22);
                r.closeSubpath();
                return r;
            }(),
            QColor(0xf2, 0xb7, 0x05), QColor(0xc2, 0x80, 0x00), 1);
        p.restore();
    }
    QRadialGradient sun(QPointF(-5, -67), 22);
    sun.setColorAt(0, QColor(0xff, 0xf6, 0xb0));
    sun.setColorAt(1, QColor(0xf2, 0xb7, 0x05));
    p.setBrush(sun);
    p.setPen(QPen(QColor(0xc2, 0x80, 0x00), 2));
    p.drawEllipse(QPointF(0, -62), 19, 19);

    QPainterPath left = Heart(QPointF(-22, -6), 78, 96);
    QPainterPath right = Heart(QPointF(22, -6), 78, 96);
    FillStroke(p, left, c.accent, Mix(c.accent, Qt::black, 0.4), 3);
    FillStroke(p, right, c.ink, Mix(c.ink, Qt::black, 0.4), 3);
    // The hearts overlap from x -17 to 17. That intersection is filled again on top in its own
    // colour, so the shared part stands apart from both hearts.
    FillStroke(p, left.intersected(right), Mix(c.ink, c.accent, 0.5), Mix(c.ink, Qt::black, 0.4),
               2);
}

void EmblemChariot(QPainter& p, const CardPalette& c) {
    // A starry canopy, the car with its star, and two wheels.
    QPainterPath canopy;
    canopy.moveTo(-62, -40);
    // The curve peaks at y -68, halfway between the endpoints' -40 and the control point's -96.
    // The lineTo back then gives the canopy a flat base.
    canopy.quadTo(0, -96, 62, -40);
    canopy.lineTo(-62, -40);
    QLinearGradient sky(0, -80, 0, -40);
    sky.setColorAt(0, Mix(c.ink, Qt::black, 0.2));
    sky.setColorAt(1, c.ink);
    p.setBrush(sky);
    p.setPen(QPen(c.accent, 3));
    p.drawPath(canopy);
    const QPointF stars[] = {{-30, -50}, {0, -62}, {30, -50}, {-14, -46}, {14, -46}};
    for (const QPointF& s : stars)
        FillStroke(p, StarPath(6, 6, 2.6).translated(s), QColor(0xff, 0xf1, 0xb8), Qt::black, 0);
    p.setPen(QPen(c.accent, 4));
    p.drawLine(QPointF(-56, -40), QPointF(-56, -4));
    p.drawLine(QPointF(56, -40), QPointF(56, -4));

    QPainterPath car;
    car.addRoundedRect(QRectF(-64, -6, 128, 56), 6, 6);
    QLinearGradient body(0, -6, 0, 50);
    body.setColorAt(0, Mix(c.ink, Qt::white, 0.35));
    body.setColorAt(1, c.ink);
    p.setBrush(body);
    p.setPen(QPen(c.accent, 3.5));
    p.drawPath(car);
    FillStroke(p, StarPath(8, 20, 9).translated(0, 22), c.accent, Mix(c.accent, Qt::black, 0.5),
               1.5);
    for (int side = -1; side <= 1; side += 2) {
        QPointF hub(side * 52, 62);
        p.setBrush(QColor(0x2a, 0x2a, 0x30));
        p.setPen(QPen(c.accent, 4));
        p.drawEllipse(hub, 24, 24);
        p.setPen(QPen(c.accent, 2.5));
        // Four lines at 45° steps, each a full diameter from +22 to -22 through the hub, make
        // eight spokes.
        for (int k = 0; k < 4; ++k) {
            qreal a = std::numbers::pi * k / 4;
            p.drawLine(hub + QPointF(22 * std::cos(a), 22 * std::sin(a)),
                       hub - QPointF(22 * std::cos(a), 22 * std::sin(a)));
        }
        p.setBrush(c.accent);
        p.drawEllipse(hub, 5, 5);
    }
}

}  // namespace ovlanta::deck
