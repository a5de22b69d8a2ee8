#pragma once
// One shuffle pass: pinned cards stay at their positions, every free position
// is dealt a random card that occurs nowhere else.
#include "engine/spread_state.h"

namespace ovlanta {

// The pass used by the worker. Deals exactly the cards the straightforward
// scan deals from the same random numbers (tests/shuffle_scan, the reference
// the tests and benchmarks hold it to), with a set of used cards instead of a scan.
void ShuffleArrangement(SpreadState& s);

// One card (1..22) drawn as a spread draws it, away from any table: the deck
// shuffled by passes of the pass above, the first seeded from the clock, then
// a position taken at random. For the card of the day.
int DrawSingleCard(int passes = 64);

}  // namespace ovlanta
