#include "tools/deck/paint_kit.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QTransform>
#include <cmath>
#include <numbers>

namespace ovlanta::deck {

QPainterPath TextPath(Face face, const QString& text, qreal pixelSize) {
    QRawFont font = Font(face, pixelSize);
    QList<quint32> glyphs = font.glyphIndexesForString(text);
    QList<QPointF> advances =
        font.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances | QRawFont::UseDesignMetrics);
    QPainterPath path;
    QPointF pen(0, 0);
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        path.addPath(font.pathForGlyph(glyphs[i]).translated(pen));
        pen += advances[i];
    }
    return path;
}

QPainterPath CenteredTextPath(Face face, const QString& text, qreal pixelSize, QPointF center) {
    QPainterPath path = TextPath(face, text, pixelSize);
    return path.translated(center - path.boundingRect().center());
}

qreal FitTextSize(Face face, const QString& text, qreal maxSize, qreal maxWidth) {
    qreal width = TextPath(face, text, 100).boundingRect().width();
    if (width <= 0) return maxSize;
    return std::min(maxSize, 100 * maxWidth / width);
}

QPainterPath StarPath(int points, qreal outer, qreal inner, qreal rotationDeg) {
    QPolygonF corners;
    const qreal step = std::numbers::pi / points;
    const qreal start = -std::numbers::pi / 2 + rotationDeg * std::numbers::pi / 180;
    for (int i = 0; i < 2 * points; ++i) {
        qreal r = (i % 2 == 0) ? outer : inner;
        corners << QPointF(r * std::cos(start + i * step), r * std::sin(start + i * step));
    }
    QPainterPath path;
    path.addPolygon(corners);
    path.closeSubpath();
    return path;
}

QPainterPath PolygonPath(int corners, qreal radius, qreal rotationDeg) {
    QPolygonF points;
    const qreal start = -std::numbers::pi / 2 + rotationDeg * std::numbers::pi / 180;
    for (int i = 0; i < corners; ++i) {
        qreal a = start + 2 * std::numbers::pi * i / corners;
        points << QPointF(radius * std::cos(a), radius * std::sin(a));
    }
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

QPainterPath Lemniscate(qreal a, QPointF centre) {
    QPolygonF points;
    for (int i = 0; i <= 96; ++i) {
        qreal t = 2 * std::numbers::pi * i / 96;
        qreal d = 1 + std::sin(t) * std::sin(t);
        points << QPointF(centre.x() + a * std::cos(t) / d,
                          centre.y() + a * std::sin(t) * std::cos(t) / d);
    }
    QPainterPath path;
    path.addPolygon(points);
    return path;
}

void FillStroke(QPainter& p, const QPainterPath& path, const QColor& fill, const QColor& line,
                qreal width) {
    p.setBrush(fill);
    if (width > 0)
        p.setPen(QPen(line, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        p.setPen(Qt::NoPen);
    p.drawPath(path);
}

QColor Mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

}  // namespace ovlanta::deck
