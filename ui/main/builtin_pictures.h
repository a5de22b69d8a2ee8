#pragma once
// The card backs built into the program, shown where a deck picture cannot be loaded.
#include <QImage>

namespace ovlanta {

// Above ratio 1 the built-in twin at twice the size, marked with device pixel
// ratio 2 so it takes the same room.
QImage BuiltinSmallBack(qreal ratio = 1.0);  // 75 x 136
QImage BuiltinLargeBack(qreal ratio = 1.0);  // 150 x 272

}  // namespace ovlanta
