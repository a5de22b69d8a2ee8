#pragma once
// The windows' own colours. Each text colour is chosen against the colour it
// is drawn on so that body text reaches a contrast of at least 4.5:1.
#include <QColor>

class QWidget;

namespace ovlanta {

// The hot-track blue of the memo and the table: white text on it reaches 5.6:1
// (the desktop palette's highlight blue reaches only 3.7:1).
inline const QColor kHotTrackColour(0x00, 0x66, 0xCC);
// The About window's links.
inline const QColor kLinkColour(0x00, 0x00, 0x80);

// For every window, popup and box of the program: selections and highlighted
// menu items in white on the hot-track blue.
void ApplyProgramColours();
// The main window's text in the button-text colour, as designed.
void ApplyWindowColours(QWidget* window);
// The memo: white text on the hot-track blue; a selection shows inverted.
void ApplyMemoColours(QWidget* memo);

}  // namespace ovlanta
