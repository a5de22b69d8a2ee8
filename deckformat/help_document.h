#pragma once
// Opening a deck's help document as the program's own help window does:
// the CHM container checked before chmlib reads it.
#include <memory>
#include <string>

#include "media/chm_file.h"

namespace ovlanta {

// path is a file-system path (already resolved). Null with the reason when
// the file is missing, not a regular file or not a CHM document the program
// can read.
std::unique_ptr<ChmFile> OpenHelpDocument(const std::string& path, std::string& error);

}  // namespace ovlanta
