#pragma once
// Whether the desktop has an application for CHM documents, found the way
// desktops find default applications (the XDG MIME application tables),
// without starting anything.
#include <string>
#include <vector>

namespace ovlanta {

// The folders the lookup reads. Config folders hold mimeapps.list; data
// folders hold applications/ with .desktop files (and mimeapps.list).
struct XdgFolders {
    std::vector<std::string> config;  // $XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS
    std::vector<std::string> data;    // $XDG_DATA_HOME, then $XDG_DATA_DIRS
};

// From the environment, with the XDG defaults for unset variables.
XdgFolders XdgFoldersFromEnvironment();

// True when a mimeapps.list names an existing, not hidden application as
// the default or an added one for a CHM type, or an installed .desktop file
// lists a CHM type in MimeType= and no mimeapps.list removes it.
bool DesktopHasChmApplication(const XdgFolders& folders);

}  // namespace ovlanta
