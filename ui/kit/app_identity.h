#pragma once
// How the desktop knows the program: the name its windows carry (WM_CLASS on
// X11, the app id on Wayland) matches the desktop entry ovlanta.desktop, and
// every window shows the program's icon.
#include <QIcon>

namespace ovlanta {

// The desktop entry's name, without ".desktop".
inline constexpr char kDesktopName[] = "ovlanta";

// The icon from the program's resources, in the sizes it comes in.
QIcon ProgramIcon();

// Sets the application's name, desktop entry and icon. Must run before the
// first window is made: X11 takes the class name from it once.
void SetApplicationIdentity();

}  // namespace ovlanta
