#pragma once
// Inspects a deck folder the way the program reads it: the same names, the
// same path lookup, the same picture loader, text reader and clip reader.
#include <string>
#include <vector>

namespace ovlanta {

struct DeckProblem {
    bool fatal = true;  // false: worth a look, but the program copes (an empty text)
    std::string file;   // the path as looked up, relative to the deck folder
    std::string reason;
};

struct DeckReport {
    int filesChecked = 0;
    std::vector<DeckProblem> problems;

    int FatalCount() const;
    int WarningCount() const;
    bool Complete() const { return FatalCount() == 0; }
};

// Checks the deck in the current working directory.
DeckReport CheckDeck();

}  // namespace ovlanta
