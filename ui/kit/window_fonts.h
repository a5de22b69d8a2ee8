#pragma once
// The windows' fonts: a stand-in for the classic 8-point dialog font that has
// Cyrillic letters and is narrow enough for the memo to hold the reading's
// separator (48 "=") on one line, as the classic font did.
#include <QFont>
#include <QString>

namespace ovlanta {

// The memo's designed width; less its scroll bar and margins it must hold the separator.
inline constexpr int kMemoWidth = 313;
// The separator between the entries of a reading.
inline const QString kSeparatorLine(48, QLatin1Char('='));

// The stand-in at pointSize (8 points is 11 pixels at 96 dpi).
QFont WindowFont(int pointSize = 8);
// The link look of the About window: Times New Roman, 10 points, italic, underlined.
QFont LinkFont();

}  // namespace ovlanta
