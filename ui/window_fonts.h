#pragma once
// The windows' fonts: the classic dialog font where the desktop has it,
// otherwise the desktop's general sans-serif font at the same size.
#include <QFont>

namespace ovlanta {

// "MS Sans Serif" or the general font, 8 points (11 pixels at 96 dpi).
QFont WindowFont(int pointSize = 8);
// The link look of the About window: Times New Roman, 10 points, italic, underlined.
QFont LinkFont();

}  // namespace ovlanta
