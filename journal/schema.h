#pragma once
// The journal's tables, version by version, and the steps between versions.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ovlanta::journal {

// Marks a file as this program's journal (PRAGMA application_id): "OVJR".
inline constexpr std::int32_t kApplicationId = 0x4F564A52;
// Version 5 brings the practice around a reading, version 6 photos.
inline constexpr int kPhotoVersion = 6;
inline constexpr int kSchemaVersion = kPhotoVersion;

// The search index (version 4 on) keeps prefix indexes of one to this many
// characters: a typed word no longer is answered from one of them.
inline constexpr std::size_t kIndexedPrefixChars = 3;

// Writes the newest schema into an empty database, inside the caller's
// transaction. Returns the SQLite code.
int CreateSchema(sqlite3* db);

// Brings a journal of version `from` (1 <= from < kSchemaVersion) up to
// date, inside the caller's transaction. Returns the SQLite code.
int Migrate(sqlite3* db, int from);

// The card names of a spread as the search index holds them.
std::string CardNamesText(const std::vector<int>& cards);

}  // namespace ovlanta::journal
