#pragma once
// Card faces and backs, drawn on a 300 x 544 canvas and scaled down to the
// picture size, so edges and text come out smooth. The twins for screens with
// a device pixel ratio of 2 are drawn on a canvas twice as large with the
// same geometry, so they match their 1x pictures line for line.
#include <QImage>
#include <QSize>

namespace ovlanta::deck {

enum class Picture { Small, Large };

// Pixel size of a picture at ratio 1 or of its twin at ratio 2.
QSize PictureSize(Picture kind, int ratio);

// Face of card n (1 ... 22); the small picture uses a plainer layout with
// larger numeral and name so it stays legible.
QImage DrawFace(int n, Picture kind, int ratio);

// The card back.
QImage DrawBack(Picture kind, int ratio);

// Scales a canvas down to size with area filtering, as opaque RGB.
QImage ScaleCanvas(const QImage& canvas, QSize size);

}  // namespace ovlanta::deck
