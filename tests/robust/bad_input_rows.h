#pragma once
// The table of broken data files the program is tried against: each row
// breaks one kind of file in a fresh deck and says what the window must do
// at start-up and at the draw. The window test and the checker's agreement
// test run over the same rows.
#include <QString>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/harness/temp_deck.h"

namespace ovlanta::robust {

using test::TempDeck;

// Which deck files a row breaks: all of a kind, so whichever card is drawn meets it.
enum class Target { SmallFaces, LargeFaces, SmallBack, Type9Texts };
enum class Outcome { Normal, PictureReport, OpenFailed };

// The deck names a row breaks.
std::vector<std::string> NamesOf(Target target);
// The good file the deck holds under a name, to put back after the row.
void Restore(const TempDeck& deck, const std::string& name, Target target);

struct Row {
    const char* name;
    Target target;
    std::function<void(const TempDeck&)> breakFiles;
    Outcome atCreate;
    Outcome atDraw;
    // For a normal draw: what the newest entry's lines must be after the title line.
    std::function<void(const QString& memo, const std::string& reading)> checkReading;
    // Why the row cannot be made on this machine, or empty.
    std::function<std::string(const TempDeck&)> skipWhy = {};
};

inline void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

std::vector<Row> Rows();

}  // namespace ovlanta::robust
