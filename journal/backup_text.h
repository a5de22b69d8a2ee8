#pragma once
// The text of a backup as its writer and its reader both see it: the
// format's name and version, the outcomes' names, strings and base64.
#include <cstdint>
#include <string>
#include <string_view>

namespace ovlanta::journal::backup {

inline constexpr std::string_view kFormat = "ovlanta-journal";
// 2: the practice's fields of each entry, its photos and the notes on the
// cards.
inline constexpr std::int64_t kBackupVersion = 2;

inline constexpr std::string_view kOutcomes[] = {"unknown", "yes", "partly", "no"};

// Appends text as a JSON string literal, quotes included. Everything but
// the quote, the backslash and control characters is written as it is, so
// Cyrillic stays readable UTF-8.
void AppendString(std::string& out, std::string_view text);
// Appends bytes as one JSON string of base64, quotes included.
void AppendBase64(std::string& out, std::string_view bytes);
// Strict base64: whole groups of four, padding only at the end. False for
// anything else.
bool DecodeBase64(std::string_view text, std::string& out);

}  // namespace ovlanta::journal::backup
