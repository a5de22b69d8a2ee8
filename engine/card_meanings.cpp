/*
 * Gathers one card's interpretation for each spread type 5..9 by the same title, file name and
 * line limit a draw uses, so a file that fails here fails with the reason a draw would meet.
 */
#include "engine/card_meanings.h"

#include "deckformat/card_files.h"
#include "deckformat/text_file.h"
#include "engine/reading.h"

namespace ovlanta {

std::vector<CardMeaning> CardMeanings(int card, std::string_view textPrefix) {
    std::vector<CardMeaning> meanings;
    for (int type = kFirstSpreadType; type <= kLastSpreadType; ++type) {
        CardMeaning meaning;
        meaning.spreadType = type;
        meaning.title = std::string(EntryTitle(type));
        // Type 9's title ends in CR LF; stripping it keeps every title on a single line.
        while (!meaning.title.empty() &&
               (meaning.title.back() == '\n' || meaning.title.back() == '\r'))
            meaning.title.pop_back();
        meaning.file = TextFileName(textPrefix, card, type);
        meaning.lines = ReadTextLines(meaning.file, DeckTextLines(type), &meaning.reason);
        meanings.push_back(std::move(meaning));
    }
    return meanings;
}

}  // namespace ovlanta
