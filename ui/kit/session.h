#pragma once
// What each of the program's processes does once at its start: keep off a
// session bus that is not there, give freed memory back, and speak Qt's own
// words in Russian.

namespace ovlanta {

// Before the application object exists: with no session bus to talk to,
// points the bus address at one that fails at once, so that nothing (the
// accessibility bridge, the desktop portals) autolaunches a bus that would
// write files under the home folder and /tmp and outlive the program.
void AvoidSessionBusAutolaunch();

// Before the first allocation that matters: large blocks (a decoded
// picture, a decoder's buffers) go back to the system when freed, instead of
// staying in the heap once the C library has raised its threshold for them.
void ReturnFreedPictures();

// Qt's own words (context menus, file, print and colour dialogs, standard
// buttons) in Russian like the rest of the program, and its calendars' month
// and day names with the week from Monday, whatever the desktop's language;
// once per run, before the first window. False when Qt's Russian
// translations are not installed: those words stay English (the calendars
// do not need them).
bool InstallQtRussian();

}  // namespace ovlanta
