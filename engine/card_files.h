#pragma once
// Data file names as the deck is laid out: Windows-style relative names with a
// backslash. ResolvePath (path_lookup.h) maps them onto this file system.
#include <optional>
#include <string>
#include <string_view>

namespace ovlanta {

inline constexpr int kCardCount = 22;
inline constexpr int kFirstSpreadType = 5;
inline constexpr int kLastSpreadType = 9;

inline constexpr std::string_view kSmallBackFile = "card\\0000.jpg";
inline constexpr std::string_view kLargeBackFile = "card\\00000.jpg";
inline constexpr std::string_view kTextPrefix = "text\\txt_";
inline constexpr std::string_view kClipFile = "svecha.avi";
inline constexpr std::string_view kHelpGuideFile = "Help\\help.chm";
inline constexpr std::string_view kHelpBookFile = "Help\\azbuka_taro.chm";
inline constexpr std::string_view kHelpSpreadsFile = "Help\\rasklad.chm";
inline constexpr std::string_view kHelpFile = "Help\\hlp.chm";

// "card\0" + n + ".jpg": the literal 0 is not a leading zero (card 10 -> "card\010.jpg").
std::string SmallFaceName(int card);
// "card\" + n + ".jpg".
std::string LargeFaceName(int card);
// prefix + n + "_" + t + ".txt".
std::string TextFileName(std::string_view prefix, int card, int spreadType);

// The card's name as the deck's arcana book gives it (1 "Маг" ... 21 "Мир",
// 22 "Шут"), UTF-8; empty outside 1..22.
std::string_view CardName(int card);

// The card a small face name stands for, or nullopt (backs and other names).
std::optional<int> CardOfSmallFaceName(std::string_view file);

}  // namespace ovlanta
