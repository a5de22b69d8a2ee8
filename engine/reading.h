#pragma once
// The entries of the reading, UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace ovlanta {

inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr std::string_view kSeparatorRule =
    "================================================";
inline constexpr std::string_view kOpenFailedText = "Невозможно открыть файл";
inline constexpr std::string_view kOpenFailedCaption = "Ошибка";

// The entry title of spread type 5..9 (type 9 carries its own CR LF).
std::string_view EntryTitle(int spreadType);

// The entry of one draw: for type 9 title + n + "." + first line; for 5..8
// title + CR LF + n + "." + every line followed by CR LF.
std::string BuildEntry(int spreadType, int drawCount, const std::vector<std::string>& lines);

// entry + CR LF + 48 '=' + history.
std::string PrependEntry(const std::string& entry, const std::string& history);

}  // namespace ovlanta
