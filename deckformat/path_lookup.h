#pragma once
// Maps the deck's backslash names onto a case-sensitive POSIX file system.
#include <string>
#include <string_view>

namespace ovlanta {

// Backslashes become '/'. When that path does not exist, every component is
// looked up case-insensitively (ASCII and UTF-8 Cyrillic) in its folder, so a
// deck copied from a case-insensitive disk ("Card\01.JPG") still works.
// The result stays relative to the working directory; when nothing matches,
// the plainly mapped path is returned so errors name the file as asked.
std::string ResolvePath(std::string_view name);

}  // namespace ovlanta
