#pragma once
// One shuffle pass: pinned cards stay at their positions, every free position
// is dealt a random card that occurs nowhere else.
#include "engine/spread_state.h"

namespace ovlanta {

// Yes when the card at position p occurs at no other position of arr.
bool IsUnique(const CardBytes& arr, int p);

// The pass used by the worker. Deals exactly the cards ShuffleArrangementScan
// deals from the same random numbers, with a set of used cards instead of a scan.
void ShuffleArrangement(SpreadState& s);

// The straightforward pass (repeat until IsUnique); the reference for tests and benchmarks.
void ShuffleArrangementScan(SpreadState& s);

}  // namespace ovlanta
