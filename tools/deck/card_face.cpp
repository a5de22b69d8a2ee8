#include "tools/deck/card_face.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QStringList>
#include <QTransform>
#include <algorithm>

#include "tools/deck/deck_cards.h"
#include "tools/deck/paint_kit.h"

namespace ovlanta::deck {
namespace {

constexpr int kCanvasW = 300;
constexpr int kCanvasH = 544;
// Narrowest a name may be set before it is scaled down instead.
constexpr qreal kMinSqueeze = 0.62;
// On the large face a one-word name that would be narrowed more than this
// takes its line break instead (only Справедливость does).
constexpr qreal kBreakSqueeze = 0.55;

// Where things go on the canvas; the compact layout is for the small picture.
struct Layout {
    qreal border;       // width of the outer gold border
    QRectF numeralBox;  // cartouche with the numeral
    qreal numeralSize;  // largest numeral size
    QPointF medallion;  // centre of the medallion
    qreal radius;       // medallion radius
    QRectF ribbon;      // band with the name
    qreal nameSize;     // largest name size
    qreal nameMargin;   // clear room between the name and the ribbon's gold edge
    bool ornaments;     // corner ornaments and fine lines
};

// The margins come to about 3 pixels on the small picture and 4 on the large.
Layout LayoutFor(bool compact) {
    if (compact)
        return {10,   QRectF(60, 22, 180, 84),   70, QPointF(150, 250),
                118,  QRectF(16, 396, 268, 128), 74, 12,
                false};
    return {7,   QRectF(90, 26, 120, 58),  44, QPointF(150, 250),
            116, QRectF(24, 414, 252, 88), 46, 8,
            true};
}

void DrawGround(QPainter& p, const CardPalette& c) {
    QLinearGradient g(0, 0, 0, kCanvasH);
    g.setColorAt(0, c.mid);
    g.setColorAt(0.55, c.deep);
    g.setColorAt(1, Mix(c.deep, Qt::black, 0.35));
    p.fillRect(QRectF(0, 0, kCanvasW, kCanvasH), g);
}

void DrawBorder(QPainter& p, const Layout& l) {
    p.setBrush(Qt::NoBrush);
    qreal half = l.border / 2;
    p.setPen(QPen(GoldDark(), l.border + 2));
    p.drawRoundedRect(QRectF(half + 2, half + 2, kCanvasW - l.border - 4, kCanvasH - l.border - 4),
                      14, 14);
    p.setPen(QPen(Gold(), l.border));
    p.drawRoundedRect(QRectF(half + 2, half + 2, kCanvasW - l.border - 4, kCanvasH - l.border - 4),
                      14, 14);
    if (!l.ornaments) return;
    QRectF inner(16, 16, kCanvasW - 32, kCanvasH - 32);
    p.setPen(QPen(GoldLight(), 1.6));
    p.drawRect(inner);
    // Small four-pointed stars at the inner corners.
    const QPointF corners[] = {inner.topLeft(), inner.topRight(), inner.bottomLeft(),
                               inner.bottomRight()};
    for (const QPointF& pt : corners) {
        FillStroke(p, StarPath(4, 11, 3.5).translated(pt), GoldLight(), GoldDark(), 1);
    }
    // Dotted rows of beads along the long sides.
    p.setPen(Qt::NoPen);
    p.setBrush(Gold());
    for (qreal y = 60; y < kCanvasH - 50; y += 22) {
        p.drawEllipse(QPointF(inner.left(), y), 2.2, 2.2);
        p.drawEllipse(QPointF(inner.right(), y), 2.2, 2.2);
    }
}

void DrawNumeral(QPainter& p, const CardInfo& card, const Layout& l) {
    const QString text = QString::fromUtf8(card.numeral);
    // The cartouche grows with the numeral, so XVIII is as tall as I.
    const qreal textWidth = TextPath(Face::SerifBold, text, l.numeralSize).boundingRect().width();
    const qreal maxWidth = kCanvasW - 2 * l.numeralBox.left() + 40;
    QRectF box = l.numeralBox;
    box.setWidth(std::clamp(textWidth + box.height() * 0.9, box.width(), maxWidth));
    box.moveCenter(QPointF(kCanvasW / 2.0, l.numeralBox.center().y()));
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, Mix(card.palette.deep, Qt::black, 0.2));
    g.setColorAt(1, card.palette.deep);
    p.setBrush(g);
    p.setPen(QPen(Gold(), l.ornaments ? 3 : 5));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    qreal size =
        FitTextSize(Face::SerifBold, text, l.numeralSize, box.width() - box.height() * 0.7);
    QPainterPath path = CenteredTextPath(Face::SerifBold, text, size, box.center());
    FillStroke(p, path, GoldLight(), GoldDark(), l.ornaments ? 0.8 : 1.5);
}

void DrawMedallion(QPainter& p, const CardInfo& card, const Layout& l) {
    const CardPalette& c = card.palette;
    QRadialGradient glow(l.medallion, l.radius * 1.35);
    glow.setColorAt(0, Mix(c.light, c.mid, 0.2));
    glow.setColorAt(0.75, QColor(c.mid.red(), c.mid.green(), c.mid.blue(), 90));
    glow.setColorAt(1, QColor(c.mid.red(), c.mid.green(), c.mid.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(l.medallion, l.radius * 1.35, l.radius * 1.35);

    QRadialGradient face(l.medallion - QPointF(l.radius * 0.25, l.radius * 0.3), l.radius * 1.2);
    face.setColorAt(0, c.light);
    face.setColorAt(0.7, Mix(c.light, c.mid, 0.18));
    face.setColorAt(1, Mix(c.light, c.mid, 0.45));
    p.setBrush(face);
    p.setPen(QPen(GoldDark(), l.ornaments ? 7 : 10));
    p.drawEllipse(l.medallion, l.radius, l.radius);
    p.setPen(QPen(Gold(), l.ornaments ? 4 : 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(l.medallion, l.radius, l.radius);

    p.save();
    QPainterPath clip;
    clip.addEllipse(l.medallion, l.radius - 3, l.radius - 3);
    p.setClipPath(clip);
    p.translate(l.medallion);
    p.scale(l.radius / 108, l.radius / 108);
    card.emblem(p, c);
    p.restore();
}

void DrawRibbon(QPainter& p, const CardInfo& card, const Layout& l) {
    QRectF r = l.ribbon;
    const qreal notch = std::min(r.height() * 0.28, 22.0);
    QPainterPath band;
    band.moveTo(r.left(), r.top());
    band.lineTo(r.right(), r.top());
    band.lineTo(r.right() - notch, r.center().y());
    band.lineTo(r.right(), r.bottom());
    band.lineTo(r.left(), r.bottom());
    band.lineTo(r.left() + notch, r.center().y());
    band.closeSubpath();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, Mix(card.palette.mid, Qt::white, 0.1));
    g.setColorAt(1, Mix(card.palette.deep, Qt::black, 0.1));
    p.setBrush(g);
    p.setPen(QPen(Gold(), l.ornaments ? 3 : 5));
    p.drawPath(band);

    // Names are set tall: a long word is narrowed before it is made smaller.
    // The notch tips are where the ribbon is narrowest, so the name keeps its
    // margin from the inner side of the gold edge there.
    const QString name = QString::fromUtf8(card.name);
    const qreal width = r.width() - 2 * (notch + p.pen().widthF() / 2 + l.nameMargin);
    auto breaks = [&] { return QString::fromUtf8(card.smallName).split(QLatin1Char('|')); };
    QStringList lines;
    if (!l.ornaments && card.smallName != nullptr) {
        lines = breaks();
    } else {
        const qsizetype space = name.indexOf(QLatin1Char(' '));
        lines = space > 0 ? QStringList{name.left(space), name.mid(space + 1)} : QStringList{name};
        const qreal oneLine =
            TextPath(Face::SerifCondensedBold, name, l.nameSize).boundingRect().width();
        if (lines.size() == 1 && card.smallName != nullptr && width < oneLine * kBreakSqueeze)
            lines = breaks();
    }
    const qreal size = l.nameSize * (lines.size() > 1 ? (l.ornaments ? 0.72 : 0.62) : 1.0);
    const qreal step = size * 0.95;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QPainterPath path = TextPath(Face::SerifCondensedBold, lines[i], size);
        const qreal w = path.boundingRect().width();
        const qreal squeeze = w > width ? width / w : 1.0;
        QTransform t = QTransform::fromScale(squeeze, std::min(1.0, squeeze / kMinSqueeze));
        path = t.map(path);
        // Lines stand on their baselines, so letters with tails do not lift a line.
        const qreal capHeight = 0.73 * size * t.m22();
        const qreal baseline =
            r.center().y() + (i - (lines.size() - 1) / 2.0) * step + capHeight / 2;
        const qreal left = r.center().x() - path.boundingRect().center().x();
        FillStroke(p, path.translated(left, baseline), QColor(0xff, 0xf8, 0xe6), Qt::black, 0);
    }
}

}  // namespace

QSize PictureSize(Picture kind, int ratio) {
    const ovlanta::PictureSize base =
        kind == Picture::Small ? ovlanta::kSmallPictureSize : ovlanta::kLargePictureSize;
    return QSize(base.width * ratio, base.height * ratio);
}

QImage ScaleCanvas(const QImage& canvas, QSize size) {
    return canvas.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

QImage DrawFace(int n, Picture kind, int ratio) {
    const CardInfo& card = Card(n);
    const Layout l = LayoutFor(kind == Picture::Small);
    QImage canvas(kCanvasW * ratio, kCanvasH * ratio, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(ratio, ratio);
    DrawGround(p, card.palette);
    DrawMedallion(p, card, l);
    DrawNumeral(p, card, l);
    DrawRibbon(p, card, l);
    DrawBorder(p, l);
    p.end();
    return ScaleCanvas(canvas, PictureSize(kind, ratio));
}

}  // namespace ovlanta::deck
