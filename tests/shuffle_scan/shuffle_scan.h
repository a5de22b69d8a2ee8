#pragma once
// The straightforward shuffle pass: deal each free position random cards until
// one occurs nowhere else. The engine's ShuffleArrangement must deal exactly
// what it deals; the tests check that and the benchmarks compare the two.
#include "engine/spread_state.h"

namespace ovlanta {

// Yes when the card at position p occurs at no other position of arr.
bool IsUnique(const CardBytes& arr, int p);

// The pass as a scan (repeat until IsUnique).
void ShuffleArrangementScan(SpreadState& s);

}  // namespace ovlanta
