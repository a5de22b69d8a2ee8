#pragma once
// A card's interpretations for every spread type, outside a draw: read from
// the same files, by the same rules and with the same failures as a draw.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovlanta {

struct CardMeaning {
    int spreadType = 0;
    std::string title;  // the entry title, without a line break
    std::string file;   // the deck name of the text file
    // The lines a draw of this type would take (type 9: the first only);
    // nullopt when the file cannot be read, with the reason in `reason`.
    std::optional<std::vector<std::string>> lines;
    std::string reason;
};

// Types 5..9 in order, for card 1..22.
std::vector<CardMeaning> CardMeanings(int card, std::string_view textPrefix);

}  // namespace ovlanta
