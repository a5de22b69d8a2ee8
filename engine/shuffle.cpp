#include "engine/shuffle.h"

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
        do {
            s.Arrangement[p] = static_cast<std::uint8_t>(NextRandom(s, kCardCount) + 1);
        } while (!IsUnique(s.Arrangement, p));
    }
}

void ShuffleArrangement(SpreadState& s) {
    // A card is refused by the scan exactly when it is pinned somewhere or was
    // dealt to an earlier position (positions still 0 never match), so one bit
    // per used card answers the same question without the scan.
    CardBytes arr = s.FixedCards;
    std::uint32_t used = 0;
    for (int p = 1; p <= kCardCount; ++p) used |= 1u << arr[p];
    used &= ~1u;  // bit 0 stands for "empty", never a card

    // Locals let the compiler keep the generator in registers; byte stores to
    // the arrays would otherwise force it back to memory on every call.
    RandomSource rs = s.Random;
    std::int32_t counter = s.ReseedCounter;
    for (int p = 1; p <= kCardCount; ++p) {
        if (arr[p] != 0) continue;
        std::uint32_t card;
        do {
            card = NextRandom(rs, counter, kCardCount) + 1;
        } while (used & (1u << card));
        used |= 1u << card;
        arr[p] = static_cast<std::uint8_t>(card);
    }
    s.Random.state = rs.state;
    s.ReseedCounter = counter;
    s.Arrangement = arr;
}

}  // namespace ovlanta
