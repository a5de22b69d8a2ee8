#pragma once
// A journal at the size a keen reader reaches, for the benchmarks: entries of
// 22 cards, each card's text about as long as the sample deck's (~500 bytes
// of UTF-8 Russian), a third of them with notes.
#include <random>
#include <string>

#include "journal/journal.h"

namespace ovlanta::journal::bench {

constexpr int kEntries = 10000;

// Entry number n, an hour after entry n - 1.
Entry MakeEntry(std::mt19937& random, int n);

// Makes the journal at path (its folder must exist) with `entries` entries,
// through backups of 1,000 entries; false when it could not.
bool FillJournal(const std::string& path, int entries);

}  // namespace ovlanta::journal::bench
