#include <cstdlib>
#include <string>

#include "journal/journal.h"

namespace ovlanta::journal {

std::string DefaultPath() {
    // XDG base directories: a relative XDG_DATA_HOME is ignored, as desktops do.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return std::string(data) + "/ovlanta/journal.sqlite";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') return {};
    return std::string(home) + "/.local/share/ovlanta/journal.sqlite";
}

}  // namespace ovlanta::journal
