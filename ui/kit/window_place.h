#pragma once
// Where the program's secondary windows open, and how they keep their place
// between runs. A window opens where the user last left it while that place
// is still on a screen, otherwise centred over the window it comes from, on
// that window's screen; either way never larger than the screen's free area
// and with its title bar on it. The places are kept in
// $XDG_CONFIG_HOME/ovlanta/windows.conf, written only once the user has
// moved or sized a window, so a run that moves nothing writes nothing.
#include <QMargins>
#include <QRect>
#include <QString>
#include <optional>

class QWidget;

namespace ovlanta {

// The window a secondary window comes from, in the desktop's logical pixels:
// its frame, and what the desktop draws around a client area (title bar and
// borders), which the window that opens will get as well.
struct ParentPlace {
    QRect frame;
    QMargins decoration;
    bool operator==(const ParentPlace&) const = default;
};

// window's place now (a top-level window).
ParentPlace PlaceOf(const QWidget& window);

// A parent place as a command-line argument for the help viewer, which runs
// as a process of its own ("x,y,width,height,left,top,right,bottom"), and
// back; nullopt for anything else.
QString PlaceArgument(const ParentPlace& place);
std::optional<ParentPlace> PlaceFromArgument(const QString& argument);

// The file the places are kept in.
QString WindowPlacesFile();

// The client rectangle of a window of client size `size` centred over
// parent, moved and shrunk so that its frame lies within `available`.
QRect CentredOver(const ParentPlace& parent, QSize size);
QRect FitInto(const QRect& client, const QMargins& decoration, const QRect& available);

// window (top-level, shown later) keeps its place under name from now on:
// each time it is shown it is placed as above, and when it is hidden or
// destroyed a place the user changed is written. It comes from its parent
// widget's window, or from `over` when given (a window of another process).
void KeepWindowPlace(QWidget* window, const QString& name,
                     std::optional<ParentPlace> over = std::nullopt);

}  // namespace ovlanta
