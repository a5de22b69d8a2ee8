/*
 * Builds the reading's text: EntryTitle gives a spread type's heading, BuildEntry joins it with
 * the draw count and the card's lines, and PrependEntry puts that entry and a separator rule
 * before earlier history.
 */
#include "engine/reading.h"

#include "deckformat/card_files.h"

namespace ovlanta {

std::string_view EntryTitle(int spreadType) {
    switch (spreadType) {
        case 5:
            return "Расклад на ситуацию";
        case 6:
            return "Расклад на личность";
        case 7:
            return "Расклад на отношения";
        case 8:
            return "Расклад на \"да\" или \"нет\"";
        case 9:
            return "Расклад самостоятельный\r\n";
        default:
            return {};
    }
}

std::string BuildEntry(int spreadType, int drawCount, const std::vector<std::string>& lines) {
    std::string entry(EntryTitle(spreadType));
    // Type 9's title already ends in CR LF, so the count follows it directly: draw 3 gives the
    // title, CR LF, "3." and the first line, with no CR LF after it.
    if (spreadType == kFirstLineOnlySpreadType) {
        entry += std::to_string(drawCount);
        entry += '.';
        // Only the first line belongs to this kind of spread.
        if (!lines.empty()) entry += lines.front();
        return entry;
    }
    entry += kCrLf;
    entry += std::to_string(drawCount);
    entry += '.';
    for (const std::string& line : lines) {
        entry += line;
        entry += kCrLf;
    }
    return entry;
}

std::string PrependEntry(const std::string& entry, const std::string& history) {
    std::string text;
    text.reserve(entry.size() + kCrLf.size() + kSeparatorRule.size() + history.size());
    text += entry;
    text += kCrLf;
    text += kSeparatorRule;
    text += history;
    return text;
}

}  // namespace ovlanta
