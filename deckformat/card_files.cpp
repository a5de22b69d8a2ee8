/*
 * Builds the deck's Windows-style data file names from card numbers and spread types, and reads a
 * small face name back to its card. DeckPictures lists each picture with its display size: the two
 * backs first, then each card's small and large face, 46 entries for 22 cards. CardName and
 * CardOfSmallFaceName accept only cards 1..kCardCount.
 */
#include "deckformat/card_files.h"

#include <charconv>

namespace ovlanta {

std::string SmallFaceName(int card) {
    return "card\\0" + std::to_string(card) + ".jpg";
}

std::string LargeFaceName(int card) {
    return "card\\" + std::to_string(card) + ".jpg";
}

// With kTextPrefix, card 3 and spread type 7 this gives "text\txt_3_7.txt".
std::string TextFileName(std::string_view prefix, int card, int spreadType) {
    std::string name(prefix);
    name += std::to_string(card);
    name += '_';
    name += std::to_string(spreadType);
    name += ".txt";
    return name;
}

std::string TwinName(std::string_view name) {
    const auto dot = name.rfind('.');
    const auto separator = name.find_last_of("\\/");
    // A dot before the last separator belongs to a folder, as in "a.b\c", so that name has no
    // extension and gets no twin.
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator))
        return {};
    std::string twin(name.substr(0, dot));
    twin += "@2x";
    twin += name.substr(dot);
    return twin;
}

std::vector<DeckPicture> DeckPictures() {
    std::vector<DeckPicture> pictures = {{std::string(kSmallBackFile), kSmallPictureSize},
                                         {std::string(kLargeBackFile), kLargePictureSize}};
    for (int card = 1; card <= kCardCount; ++card) {
        pictures.push_back({SmallFaceName(card), kSmallPictureSize});
        pictures.push_back({LargeFaceName(card), kLargePictureSize});
    }
    return pictures;
}

std::string_view CardName(int card) {
    static constexpr std::string_view kNames[kCardCount] = {"Маг",
                                                            "Верховная Жрица",
                                                            "Императрица",
                                                            "Император",
                                                            "Иерофант",
                                                            "Влюблённые",
                                                            "Колесница",
                                                            "Сила",
                                                            "Отшельник",
                                                            "Колесо Фортуны",
                                                            "Справедливость",
                                                            "Повешенный",
                                                            "Смерть",
                                                            "Умеренность",
                                                            "Дьявол",
                                                            "Башня",
                                                            "Звезда",
                                                            "Луна",
                                                            "Солнце",
                                                            "Суд",
                                                            "Мир",
                                                            "Шут"};
    // The table is indexed from card 1, so the range check keeps kNames[card - 1] inside its 22
    // entries.
    if (card < 1 || card > kCardCount) return {};
    return kNames[card - 1];
}

std::optional<int> CardOfSmallFaceName(std::string_view file) {
    constexpr std::string_view head = "card\\0";
    constexpr std::string_view tail = ".jpg";
    // A size no greater than head plus tail leaves no digit between them, so digits below is never
    // empty and front() is safe.
    if (file.size() <= head.size() + tail.size() || !file.starts_with(head) ||
        !file.ends_with(tail)) {
        return std::nullopt;
    }
    const std::string_view digits =
        file.substr(head.size(), file.size() - head.size() - tail.size());
    // Only the form SmallFaceName writes: no sign, no leading zero (that would be a back).
    if (digits.front() == '0') return std::nullopt;
    int card = 0;
    // from_chars stops at the first non-digit, so the end check rejects names such as
    // "card\01x.jpg"; a minus sign parses but fails the range check below.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), card);
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    if (card < 1 || card > kCardCount) return std::nullopt;
    return card;
}

}  // namespace ovlanta
