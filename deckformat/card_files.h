#pragma once
// Data file names as the deck is laid out: Windows-style relative names with a
// backslash. ResolvePath (path_lookup.h) maps them onto this file system.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovlanta {

inline constexpr int kCardCount = 22;
inline constexpr int kFirstSpreadType = 5;
inline constexpr int kLastSpreadType = 9;
// The spread type whose interpretation is its text's first line alone.
inline constexpr int kFirstLineOnlySpreadType = 9;

inline constexpr std::string_view kSmallBackFile = "card\\0000.jpg";
inline constexpr std::string_view kLargeBackFile = "card\\00000.jpg";
inline constexpr std::string_view kTextPrefix = "text\\txt_";
inline constexpr std::string_view kClipFile = "svecha.avi";
inline constexpr std::string_view kHelpGuideFile = "Help\\help.chm";
inline constexpr std::string_view kHelpBookFile = "Help\\azbuka_taro.chm";
inline constexpr std::string_view kHelpSpreadsFile = "Help\\rasklad.chm";
inline constexpr std::string_view kHelpFile = "Help\\hlp.chm";
inline constexpr std::string_view kHelpDocuments[] = {kHelpGuideFile, kHelpBookFile,
                                                      kHelpSpreadsFile, kHelpFile};

// A deck name without its folders ("Help\\hlp.chm" -> "hlp.chm").
constexpr std::string_view BaseName(std::string_view name) {
    const std::size_t slash = name.rfind('\\');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// "card\0" + n + ".jpg": the literal 0 is not a leading zero (card 10 -> "card\010.jpg").
std::string SmallFaceName(int card);
// "card\" + n + ".jpg".
std::string LargeFaceName(int card);
// prefix + n + "_" + t + ".txt".
std::string TextFileName(std::string_view prefix, int card, int spreadType);

// The high-resolution twin of a picture name, for a device pixel ratio of 2:
// "@2x" before the extension ("card\1.jpg" -> "card\1@2x.jpg"); empty
// without an extension. A twin is twice the picture's width and height.
std::string TwinName(std::string_view name);
inline constexpr int kTwinScale = 2;

// The sizes the window is laid out for: small pictures (the small back and
// faces) and large ones.
struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};
inline constexpr PictureSize kSmallPictureSize{75, 136};
inline constexpr PictureSize kLargePictureSize{150, 272};

struct DeckPicture {
    std::string name;
    PictureSize size;
};
// Every picture of the deck with the size it is shown at: the small and the
// large back, then each card's small and large face.
std::vector<DeckPicture> DeckPictures();

// The card's name as the deck's arcana book gives it (1 "Маг" ... 21 "Мир",
// 22 "Шут"), UTF-8; empty outside 1..22.
std::string_view CardName(int card);

// The card a small face name stands for, or nullopt (backs and other names).
std::optional<int> CardOfSmallFaceName(std::string_view file);

}  // namespace ovlanta
