/*
 * Deals each free position random cards until one is unique, keeping the fixed cards in place.
 */
#include "tests/shuffle_scan/shuffle_scan.h"

namespace ovlanta {

bool IsUnique(const CardBytes& arr, int p) {
    int count = 0;
    for (int q = 1; q <= kCardCount; ++q) {
        if (arr[q] == arr[p]) ++count;
    }
    return count <= 1;
}

void ShuffleArrangementScan(SpreadState& s) {
    s.Arrangement = s.FixedCards;
    for (int p = 1; p <= kCardCount; ++p) {
        if (s.Arrangement[p] != 0) continue;
        // IsUnique also sees later fixed cards, so a draw matching one of them is redrawn.
        do {
            s.Arrangement[p] = static_cast<std::uint8_t>(NextRandom(s, kCardCount) + 1);
        } while (!IsUnique(s.Arrangement, p));
    }
}

}  // namespace ovlanta
