/*
 * Wraps ChmFile::Open so that a null result always comes with a reason.
 */
#include "deckformat/help_document.h"

namespace ovlanta {

std::unique_ptr<ChmFile> OpenHelpDocument(const std::string& path, std::string& error) {
    error.clear();
    auto file = ChmFile::Open(path, error);
    if (!file && error.empty()) error = "cannot be opened as a CHM document";
    return file;
}

}  // namespace ovlanta
