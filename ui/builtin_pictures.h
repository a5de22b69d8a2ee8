#pragma once
// The card backs built into the program, shown where a deck picture cannot be loaded.
#include <QImage>

namespace ovlanta {

QImage BuiltinSmallBack();  // 75 x 136
QImage BuiltinLargeBack();  // 150 x 272

}  // namespace ovlanta
