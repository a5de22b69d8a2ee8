#include "engine/shuffle.h"

#include <algorithm>

namespace ovlanta {

void ShuffleArrangement(SpreadState& s) {
    // A card is refused by the scan exactly when it is pinned somewhere or was
    // dealt to an earlier position (positions still 0 never match), so one bit
    // per used card answers the same question without the scan.
    CardBytes arr = s.FixedCards;
    std::uint32_t used = 0;
    std::uint8_t freePositions[kCardCount];
    int freeCount = 0;
    for (int p = 1; p <= kCardCount; ++p) {
        if (arr[p] != 0) {
            used |= 1u << arr[p];
        } else {
            freePositions[freeCount++] = static_cast<std::uint8_t>(p);
        }
    }

    // Locals let the compiler keep the generator in registers. The loop takes
    // one random number per turn, like the scan, and moves on to the next free
    // position only when the card is fresh; doing that without a branch spares
    // a misprediction on most refusals, which otherwise cost more than the
    // arithmetic.
    RandomSource rs = s.Random;
    std::int32_t counter = s.ReseedCounter;
    int k = 0;
    while (k < freeCount) {
        const std::uint32_t card = NextRandom(rs, counter, kCardCount) + 1;
        const std::uint32_t fresh = ((used >> card) & 1u) ^ 1u;
        arr[freePositions[k]] =
            static_cast<std::uint8_t>(card);  // a refused card is overwritten next turn
        used |= fresh << card;
        k += static_cast<int>(fresh);
    }
    s.Random.state = rs.state;
    s.ReseedCounter = counter;
    s.Arrangement = arr;
}

int DrawSingleCard(int passes) {
    SpreadState s;
    s.ReseedCounter = 5;  // the first number comes from the clock, as at a Start
    for (int pass = 0; pass < std::max(passes, 1); ++pass) ShuffleArrangement(s);
    return s.Arrangement[NextRandom(s, kCardCount) + 1];
}

}  // namespace ovlanta
