#pragma once
// Checks on the real main window: the spread's invariants against what the
// window shows, the colour a picture shows, and a snapshot of everything a
// command may change.
#include <QString>
#include <cstdint>
#include <string>

namespace ovlanta {
class Tmainw;
}  // namespace ovlanta

namespace ovlanta::robust {

// Empty when the state is consistent, else what is wrong. strict: no file of
// the deck is broken, so every drawn card is on view and in the reading.
std::string CheckInvariants(Tmainw& w, bool strict);

// The colour in the middle of a picture control's picture (0xRRGGBB), or -1 when none.
long CentreColour(Tmainw& w, int image);
bool SameColour(long a, std::uint32_t b, int tolerance = 24);

// Everything a command may change, to compare before and after.
struct Snapshot {
    std::string arrays;
    bool start = false, stop = false;
    std::string checked;
    QString memo;
    int spreadType = 0, drawCount = 0, deckShown = 0;
    bool operator==(const Snapshot&) const = default;
};
Snapshot Take(Tmainw& w);

}  // namespace ovlanta::robust
