#pragma once
// The program's start: the desktop identity, the main window (which opens
// the candle and sets up the spread), the hidden About window, and the main
// window shown centred and active. The program and the window tests share it.
#include <chrono>
#include <memory>

#include "engine/spread.h"
#include "ui/Main.h"
#include "ui/about.h"

namespace ovlanta {

class DesktopServices;

// The two windows of a run. The About window is a child of the main window,
// so it is declared last and goes first.
struct ProgramWindows {
    ProgramWindows() = default;
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    std::unique_ptr<Tmainw> mainw;
    std::unique_ptr<TwAbout> wAbout;
};

// Before the application object exists: with no session bus to talk to,
// points the bus address at one that fails at once, so that nothing (the
// accessibility bridge, the desktop portals) autolaunches a bus that would
// write files under the home folder and /tmp and outlive the program.
void AvoidSessionBusAutolaunch();

// Null when the candle clip cannot be opened: that is reported ("Cannot open
// AVI" in a box captioned "Application Error", with ClipMissingDetail under
// it) and the program must end with
// exit code 1 without a window.
// The start-up report's second line: where the clip was looked for, and that
// the deck comes from the current folder.
QString ClipMissingDetail(const QString& folder);

// Qt's own words (context menus, file, print and colour dialogs, standard
// buttons) in Russian like the rest of the program; once per run. False when
// Qt's Russian translations are not installed: those words stay English.
bool InstallQtRussian();

// desktop answers the windows' boxes, addresses and help documents for the
// whole run; it must outlive the windows.
std::unique_ptr<ProgramWindows> StartProgram(
    DesktopServices& desktop, std::chrono::milliseconds stopPause = Spread::kStopPause);

}  // namespace ovlanta
