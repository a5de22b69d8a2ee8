#pragma once
// Small drawing helpers shared by the card faces, the back and the emblems.
#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include "tools/deck/fonts.h"

class QPainter;

namespace ovlanta::deck {

// Outline of text set in one face, baseline at y = 0, starting at x = 0.
QPainterPath TextPath(Face face, const QString& text, qreal pixelSize);

// The same path moved so its bounding box is centred on center.
QPainterPath CenteredTextPath(Face face, const QString& text, qreal pixelSize, QPointF center);

// The largest size up to maxSize at which text fits in maxWidth.
qreal FitTextSize(Face face, const QString& text, qreal maxSize, qreal maxWidth);

// A star with the given number of points, centred on (0,0), first point up.
QPainterPath StarPath(int points, qreal outer, qreal inner, qreal rotationDeg = 0);

// A regular polygon centred on (0,0), first corner up.
QPainterPath PolygonPath(int corners, qreal radius, qreal rotationDeg = 0);

// The figure-eight of infinity, half-width a, centred on centre (an open path).
QPainterPath Lemniscate(qreal a, QPointF centre);

// Fills path with brush colour and strokes it with an outline.
void FillStroke(QPainter& p, const QPainterPath& path, const QColor& fill, const QColor& line,
                qreal width);

// A colour mixed between a and b (t = 0 gives a).
QColor Mix(const QColor& a, const QColor& b, qreal t);

}  // namespace ovlanta::deck
