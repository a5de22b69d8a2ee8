#pragma once
// The desktop's application for CHM documents, found and started through
// GIO, which reads the XDG MIME tables as the desktops themselves do
// (desktop-specific lists, mimeinfo.cache, TryExec). Kept apart from Qt:
// GIO's headers and Qt's keywords do not mix.
#include <string>

namespace ovlanta {

// Starts the default application for CHM documents on the file at path.
// False when there is none or it could not be started.
bool LaunchChmViewer(const std::string& path);

}  // namespace ovlanta
