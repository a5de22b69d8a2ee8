#pragma once
// One shuffle pass: pinned cards stay at their positions, every free position
// is dealt a random card that occurs nowhere else.
#include "engine/spread_state.h"

namespace ovlanta {

// The pass used by the worker. Deals exactly the cards the straightforward
// scan deals from the same random numbers (tests/shuffle_scan, the reference
// the tests and benchmarks hold it to), with a set of used cards instead of a scan.
void ShuffleArrangement(SpreadState& s);

}  // namespace ovlanta
