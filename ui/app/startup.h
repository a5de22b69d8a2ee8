#pragma once
// The program's start: the desktop identity, the main window (which opens
// the candle and sets up the spread), the hidden About window, and the main
// window shown centred and active. The program and the window tests share it.
#include <chrono>
#include <memory>

#include "engine/spread.h"
#include "ui/kit/session.h"
#include "ui/main/Main.h"
#include "ui/main/about.h"

namespace ovlanta {

class DesktopServices;
class JournalMenu;

// The two windows of a run. The About window is a child of the main window,
// so it is declared last and goes first.
struct ProgramWindows {
    ProgramWindows() = default;
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    std::unique_ptr<Tmainw> mainw;
    // The journal the main window is given; a child of it.
    JournalMenu* journal = nullptr;
    std::unique_ptr<TwAbout> wAbout;
};

// Null when the candle clip cannot be opened: that is reported ("Cannot open
// AVI" in a box captioned "Application Error", with ClipMissingDetail under
// it) and the program must end with
// exit code 1 without a window.
// The start-up report's second line: where the clip was looked for, and that
// the deck comes from the current folder.
QString ClipMissingDetail(const QString& folder);

// desktop answers the windows' boxes, addresses and help documents for the
// whole run; it must outlive the windows.
std::unique_ptr<ProgramWindows> StartProgram(
    DesktopServices& desktop, std::chrono::milliseconds stopPause = Spread::kStopPause);

}  // namespace ovlanta
