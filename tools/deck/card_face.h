#pragma once
// Card faces and backs, drawn on a 300 x 544 canvas and scaled down to the
// picture size, so edges and text come out smooth.
#include <QImage>
#include <QSize>

namespace ovlanta::deck {

inline constexpr QSize kSmallSize(75, 136);
inline constexpr QSize kLargeSize(150, 272);

// Face of card n (1 ... 22) at size; the small size uses a plainer layout
// with larger numeral and name so it stays legible.
QImage DrawFace(int n, QSize size);

// The card back at size.
QImage DrawBack(QSize size);

// Scales a canvas down to size with area filtering, as opaque RGB.
QImage ScaleCanvas(const QImage& canvas, QSize size);

}  // namespace ovlanta::deck
